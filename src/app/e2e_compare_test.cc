// The Freedoom WADs compared end to end: the counts of each kind of change
// of the textures and the flats that the listing gives against those of a
// reading that shares none of keldrave's code (Debian's python3-omg for the
// texture lumps, PNAMES and the flats, PIL for the composition, the
// patches' posts decoded in the script).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "testing/process.h"
#include "testing/program_under_test.h"
#include "testing/scratch.h"

namespace keldrave::e2e {
namespace {

namespace fs = std::filesystem;

// Prints, as JSON with sorted keys, the counts of each kind of change of
// the new WAD's textures and flats against the old WAD's: names matched
// without letter case, the first texture of a name kept; a texture changed
// by its size, its patches (names, order, origins) or its pixels by palette
// index, a flat by the 4,096 bytes the game reads; renamed when its picture
// is that of exactly one old name only, and that one's no other new name's.
constexpr char kCounts[] = R"py(
import json, sys
import omg
import omg.txdef
from PIL import Image

def version(path):
    """Each texture by its upper-case name: size, patches and pixels by palette index."""
    wad = omg.WAD(path)
    lumps = {}
    for group in (wad.data, wad.graphics, wad.sprites, wad.patches, wad.flats, wad.colormaps):
        for name, lump in group.items():
            lumps[name.upper()] = lump.data
    textures = omg.txdef.Textures(wad.txdefs)
    pictures = {}
    result = {}
    for name in textures:
        texture = textures[name]
        key = name.upper()
        if key in result:
            continue
        w, h = texture.width, texture.height
        image = Image.new("L", (w, h), 0)
        covered = Image.new("L", (w, h), 0)
        placed = []
        for patch in texture.patches:
            pname = patch.name.upper()
            placed.append((pname, patch.x, patch.y))
            if pname not in pictures:
                data = lumps.get(pname)
                pictures[pname] = None if data is None else picture(data)
            if pictures[pname] is not None:
                pixels, mask = pictures[pname]
                image.paste(pixels, (patch.x, patch.y), mask)
                covered.paste(mask, (patch.x, patch.y), mask)
        key_pixels = (image.tobytes(), covered.tobytes())
        result[key] = (w, h, tuple(placed), key_pixels)
    return result

def picture(data):
    """A patch's palette indices and the pixels its posts cover, each an image."""
    width = int.from_bytes(data[0:2], "little")
    columns = []
    bottom = 1
    for x in range(width):
        at = int.from_bytes(data[8 + 4 * x:12 + 4 * x], "little")
        column = []
        while at < len(data) and data[at] != 255:
            top, length = data[at], data[at + 1]
            column.append((top, data[at + 3:at + 3 + length]))
            bottom = max(bottom, top + length)
            at += length + 4
        columns.append(column)
    pixels = bytearray(width * bottom)
    mask = bytearray(width * bottom)
    for x, column in enumerate(columns):
        for top, run in column:
            pixels[x * bottom + top:x * bottom + top + len(run)] = run
            mask[x * bottom + top:x * bottom + top + len(run)] = b"\xff" * len(run)
    flip = lambda raw: Image.frombytes("L", (bottom, width), bytes(raw)).transpose(Image.Transpose.TRANSPOSE)
    return flip(pixels), flip(mask)

def flats(path):
    """Each flat by its upper-case name: the 4,096 bytes the game reads."""
    return {name.upper(): lump.data[:4096] for name, lump in omg.WAD(path).flats.items()}

def counted(old, new):
    counts = {"changed": 0, "added": 0, "removed": 0, "renamed": 0, "unchanged": 0}
    new_only = [n for n in new if n not in old]
    old_only = [n for n in old if n not in new]
    renamed_from = set()
    for n in new_only:
        same = [o for o in old_only if old[o] == new[n]]
        if len(same) == 1 and len([m for m in new_only if new[m] == old[same[0]]]) == 1:
            counts["renamed"] += 1
            renamed_from.add(same[0])
        else:
            counts["added"] += 1
    for n in new:
        if n in old:
            counts["unchanged" if old[n] == new[n] else "changed"] += 1
    counts["removed"] = len(old_only) - len(renamed_from)
    return counts

print(json.dumps({"textures": counted(version(sys.argv[1]), version(sys.argv[2])),
                  "flats": counted(flats(sys.argv[1]), flats(sys.argv[2]))}, sort_keys=True))
)py";

// What python prints for OLD and NEW, and the listing's counts.
struct Counted {
  std::string python;
  std::string listing;
};

Counted counted(const char* old_wad, const char* new_wad) {
  const fs::path folder(KELDRAVE_FREEDOOM_DIR);
  Scratch dir;
  const Result result = run_keldrave(
      dir.path(), {"-n", "-l", "list.json", "-c", (folder / old_wad).string(), (folder / new_wad).string()},
      kLimited);
  EXPECT_EQ(result.status, 0) << result.err;
  {
    std::ofstream script(dir.path() / "count.py");
    script << kCounts;
    std::ofstream listing_counts(dir.path() / "listed.py");
    listing_counts << "import json, sys\n"
                      "compare = json.load(open(sys.argv[1]))['compare']\n"
                      "counts = {'textures': compare['counts'], 'flats': compare['flats']}\n"
                      "for kinds in counts.values():\n"
                      "    del kinds['regressed']\n"
                      "print(json.dumps(counts, sort_keys=True))\n";
  }
  auto output_of = [](const std::string& command) {
    FILE* python = popen(command.c_str(), "r");
    std::string said;
    if (python == nullptr) return said;
    for (int ch = std::fgetc(python); ch != EOF; ch = std::fgetc(python)) said += static_cast<char>(ch);
    EXPECT_EQ(pclose(python), 0) << said;
    return said;
  };
  const std::string in = "cd '" + dir.path().string() + "' && /usr/bin/python3 ";
  return {output_of(in + "count.py '" + (folder / old_wad).string() + "' '" + (folder / new_wad).string() +
                    "' 2>&1"),
          output_of(in + "listed.py list.json 2>&1")};
}

TEST(FreedoomCompare, TheCountsAreThoseOfAReadingOfItsOwn) {
  for (const char* wad : {"freedoom1.wad", "freedoom2.wad", "freedm.wad"}) {
    if (!fs::exists(fs::path(KELDRAVE_FREEDOOM_DIR) / wad))
      GTEST_SKIP() << wad << " is missing: run scripts/fetch-freedoom";
  }
  if (std::system("/usr/bin/python3 -c 'import omg, PIL' 2>/dev/null") != 0)
    GTEST_SKIP() << "Debian's python3-omg or python3-pil is missing (scripts/setup installs them)";
  // The three share every flat.
  const Counted freedm = counted("freedm.wad", "freedoom2.wad");
  EXPECT_EQ(freedm.python,
            R"({"flats": {"added": 0, "changed": 0, "removed": 0, "renamed": 0, "unchanged": 233}, )"
            R"("textures": {"added": 0, "changed": 3, "removed": 4, "renamed": 0, "unchanged": 900}})"
            "\n");
  EXPECT_EQ(freedm.listing, freedm.python);
  const Counted freedoom1 = counted("freedoom1.wad", "freedoom2.wad");
  EXPECT_EQ(freedoom1.python,
            R"({"flats": {"added": 0, "changed": 0, "removed": 0, "renamed": 0, "unchanged": 233}, )"
            R"("textures": {"added": 0, "changed": 19, "removed": 0, "renamed": 0, "unchanged": 884}})"
            "\n");
  EXPECT_EQ(freedoom1.listing, freedoom1.python);
}

}  // namespace
}  // namespace keldrave::e2e
