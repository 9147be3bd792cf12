// Every texture as a PNG file (--png DIR) from the built keldrave: the files
// of a builder WAD as in memory, a file refused and a write that fails on
// the operating system's file system, the count on a terminal and none on a
// pipe, and the Freedoom WADs' files opened by Python's PIL.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/surroundings.h"
#include "testing/gallery_page.h"
#include "testing/png_file.h"
#include "testing/process.h"
#include "testing/process_expectations.h"
#include "testing/program_under_test.h"
#include "testing/run_in_memory.h"
#include "testing/scratch.h"
#include "testing/wad_builder.h"

namespace keldrave::e2e {
namespace {

namespace fs = std::filesystem;

// Tests the PNG files that -p writes. The same small WAD goes through keldrave as a process and in
// memory, and the files are compared with each other and with the pictures in the page. Further
// tests provoke a refusal and a write cut short, read the progress count from a pseudo-terminal,
// and let Python's PIL open the textures of Freedoom 2. The files are fetched through read_file,
// which gives empty bytes for a file that cannot be opened, so a missing file shows up in the
// comparison that follows.
Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Two small textures and one of 64 by 64 pixels in many colours, whose file
// is larger than the index files.
Bytes export_wad() {
  std::vector<std::string> noise(64, std::string(64, ' '));
  for (size_t y = 0; y < 64; ++y) {
    // The codes run from 33 to 122. The product x * y makes the step between neighbours 7 in row
    // 0, 8 in row 1 and so on, so that rows are not mere copies of each other and deflate cannot
    // shrink the picture to next to nothing.
    for (size_t x = 0; x < 64; ++x) noise[y][x] = static_cast<char>(33 + (x * 7 + y * 13 + x * y) % 90);
  }
  // The order matters: NOISE comes last, so the test with a size limit finds two small files
  // written before the large one fails. The backslash in A\B cannot stand in a file name on
  // Windows, and the tests expect a ^ in its place.
  return gallery_wad({{"A\\B", 3, 2, {0}}, {"DOOR", 2, 4, {1}}, {"NOISE", 64, 64, {2}}},
                     {{"P1", picture_of({"abc", "def"})},
                      {"P2", picture_of({"pp", "..", "pp", "p."})},
                      {"P3", picture_of(noise)}});
}

TEST(Keldrave, ThePngFilesAreThoseOfTheRunInMemory) {
  Scratch dir;
  dir.write("DOOM.WAD", export_wad());
  MemoryFileSystem memory;
  memory.put("DOOM.WAD", export_wad());
  const RunOutcome expected = run_in_memory(memory, {"-p", "tex", "-g", "page.html"});
  const Result result = run_keldrave(dir.path(), {"-p", "tex", "-g", "page.html"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, expected.out);
  EXPECT_EQ(result.err, "keldrave: made the folder tex\nkeldrave: 3 PNG files in tex" +
                            std::string(kUnderWine ? "\\" : "/") + "\n");
  // Both temporaries live until the end of the full expression, so the pointer from data() is
  // still valid while the string copies from it.
  const GalleryPage page =
      read_gallery_page(std::string(reinterpret_cast<const char*>(read_file(dir.path() / "page.html").data()),
                                    read_file(dir.path() / "page.html").size()));
  // NOISE has no rows here; it is checked against the run in memory and the page alone.
  const std::map<std::string, std::vector<std::string>> rows = {{"A^B.png", {"abc", "def"}},
                                                                {"DOOR.png", {"pp", "..", "pp", "p."}}};
  // A directory is listed in no particular order; the set sorts the names for the comparison.
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir.path() / "tex")) files.insert(entry.path().filename());
  EXPECT_EQ(files, (std::set<std::string>{"A^B.png", "DOOR.png", "NOISE.png"}));
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    const Bytes png = read_file(dir.path() / "tex" / name);
    // The same file but for its deflated pixels: the program under test may
    // deflate with stb where these tests have zlib (the cross builds).
    const Bytes in_memory = memory.contents("tex/" + name);
    // std::equal below reads this many bytes from both files without checking their ends, so both
    // sizes have to be asserted first.
    ASSERT_GE(png.size(), kKeldravePngMarkBytes);
    ASSERT_GE(in_memory.size(), kKeldravePngMarkBytes);
    EXPECT_TRUE(std::equal(png.begin(), png.begin() + kKeldravePngMarkBytes, in_memory.begin()));
    EXPECT_EQ(decoded_png_as_stored(png), decoded_png_as_stored(in_memory));
    const std::optional<Image> image = decoded_png(png);
    ASSERT_TRUE(image);
    if (rows.count(name) != 0) {
      EXPECT_EQ(rows_of(*image), rows.at(name));
    }
    bool on_page = false;
    for (const PageFigure& figure : page.figures) {
      // The quotes on both sides make this a match of the whole file name, not of a part of it.
      if (figure.caption.find("download=\"" + name + "\"") == std::string::npos) continue;
      on_page = true;
      EXPECT_EQ(figure.image, image);
    }
    // Without this check a texture that the page leaves out would pass, since the loop would
    // compare nothing.
    EXPECT_TRUE(on_page);
  }
}

TEST(Keldrave, APngFileRefusedOrFailingOnTheSystemsFileSystem) {
  Scratch dir;
  dir.write("DOOM.WAD", export_wad());
  fs::create_directory(dir.path() / "tex");
  dir.write("tex/DOOR.png", {'n', 'o', 't', 'e', 's'});
  Result refused = run_keldrave(dir.path(), {"-p", "tex"});
  EXPECT_EQ(refused.status, 26);
  EXPECT_TRUE(refused.out.ends_with("Runtime error 026 at 0006:00E0.\r\n")) << refused.out;
  const std::string shown = kUnderWine ? "tex\\DOOR.png" : "tex/DOOR.png";
  EXPECT_EQ(refused.err,
            "keldrave: " + shown +
                " exists and is not a PNG file of keldrave; --png writes a texture only to a new "
                "file, an empty one or one that keldrave wrote\n"
                "keldrave: WALLLIST.DAT and PATCINDX.DAT are complete\n");
  EXPECT_EQ(read_file(dir.path() / "tex" / "DOOR.png"), (Bytes{'n', 'o', 't', 'e', 's'}));
  EXPECT_FALSE(fs::exists(dir.path() / "tex" / "A^B.png"));

  if (kUnderWine) GTEST_SKIP() << "Windows has no limit on the size of files";
  // A limit on the size of files that the third file passes: the first two
  // are whole. The third one's size is that of the program's own encoder.
  EXPECT_EQ(run_keldrave(dir.path(), {"-p", "whole"}).status, 0);
  const auto size = static_cast<size_t>(fs::file_size(dir.path() / "whole" / "NOISE.png"));
  fs::remove(dir.path() / "tex" / "DOOR.png");
  Result cut = run_keldrave(dir.path(), {"-p", "tex"}, {.file_bytes = 2048});
  EXPECT_EQ(cut.status, kShortWrite);
  EXPECT_TRUE(cut.out.ends_with("Runtime error 101 at 0006:0100.\r\n")) << cut.out;
  MemoryFileSystem memory;
  memory.put("DOOM.WAD", export_wad());
  run_in_memory(memory, {"-p", "tex"});
  EXPECT_EQ(cut.err,
            "keldrave: cannot write tex/NOISE.png: " + std::string(std::strerror(EFBIG)) + " (2048 of " +
                std::to_string(size) + " bytes went out)\n" +
                "keldrave: 2 PNG files were written in tex/ before the stop\n"
                "keldrave: tex/NOISE.png is incomplete; WALLLIST.DAT and PATCINDX.DAT are complete\n");
  EXPECT_EQ(decoded_png_as_stored(read_file(dir.path() / "tex" / "DOOR.png")),
            decoded_png_as_stored(memory.contents("tex/DOOR.png")));
}

TEST(Keldrave, TheCountOfPngFilesShowsOnATerminalAndNotOnAPipe) {
  if (kUnderWine) GTEST_SKIP() << "Wine draws a Windows console of its own on a terminal";
  Scratch dir;
  dir.write("DOOM.WAD", export_wad());
  int master = -1, slave = -1;
  std::array<char, 128> terminal{};
  // openpty puts the slave's path into the array, and the child's standard error is then opened by
  // that path.
  ASSERT_EQ(openpty(&master, &slave, terminal.data(), nullptr, nullptr), 0);
  int out[2] = {}, err[2] = {};
  pid_t pid = start(dir.path(), {"-p", "tex"}, out, err, 0, {.stderr_file = terminal.data()});
  close(err[0]);
  // Standard output is read to its end before the wait; a child blocked on a full pipe would never
  // exit.
  const std::string transcript = read_all(out[0]);
  close(out[0]);
  EXPECT_EQ(wait_status(pid), 0);
  // The slave is still open in this process, so a blocking read would wait for ever once the text
  // ran out. The child has already exited, so what it wrote is there to be read.
  fcntl(master, F_SETFL, O_NONBLOCK);
  const std::string text = read_all(master);
  close(master);
  close(slave);
  // The terminal turns each \n into \r\n. The lone \r before a count is the program's own and
  // moves back to the start of the line, so that the next count overwrites the last.
  EXPECT_EQ(text,
            "keldrave: made the folder tex\r\n"
            "\rkeldrave: writing PNG files: 1 of 3\rkeldrave: writing PNG files: 2 of 3"
            "\rkeldrave: writing PNG files: 3 of 3\r\n"
            "keldrave: 3 PNG files in tex/\r\n");
  // On a pipe: the summary alone.
  Result piped = run_keldrave(dir.path(), {"-p", "again"});
  EXPECT_EQ(piped.err, "keldrave: made the folder again\nkeldrave: 3 PNG files in again/\n");
}

// What Python's PIL finds in each file of the folder, against the first
// palette of the WAD: a line per file that is not as it should be, then the
// counts of files by mode.
constexpr const char* kPilCheck = R"(
import os, struct, sys
from PIL import Image
wad, folder = sys.argv[1], sys.argv[2]
data = open(wad, 'rb').read()
count, at = struct.unpack_from('<ii', data, 4)
playpal = None
for i in range(count):
    offset, size, name = struct.unpack_from('<ii8s', data, at + 16 * i)
    if name.rstrip(b'\0') == b'PLAYPAL':
        playpal = list(data[offset:offset + 768])
modes = {}
transparent_indices = {}
for name in sorted(os.listdir(folder)):
    if os.path.isdir(os.path.join(folder, name)):
        continue
    image = Image.open(os.path.join(folder, name))
    image.load()
    modes[image.mode] = modes.get(image.mode, 0) + 1
    if image.mode == 'P':
        transparency = image.info.get('transparency')
        if isinstance(transparency, bytes):
            if sorted(set(transparency)) not in ([0, 255], [0]) or transparency.count(0) != 1:
                print('transparency', name)
            transparency = transparency.index(0)
        colours = list(playpal)
        if transparency is not None:
            if image.convert('RGBA').getextrema()[3][0] != 0:
                print('no transparent pixel', name)
            # The last index that no opaque pixel takes, coloured (0, 255, 255).
            opaque = set(image.getdata()) - {transparency}
            if transparency != max(set(range(256)) - opaque):
                print('transparent index', transparency, name)
            colours[3 * transparency:3 * transparency + 3] = [0, 255, 255]
            transparent_indices[transparency] = transparent_indices.get(transparency, 0) + 1
        if image.getpalette()[:768] != colours:
            print('palette', name)
    elif image.mode != 'RGBA':
        print('mode', image.mode, name)
for mode in sorted(modes):
    print(mode, modes[mode])
for index in sorted(transparent_indices):
    print('transparent', index, transparent_indices[index])
)";

TEST(Keldrave, TheFreedoomTexturesOpenInPil) {
  const fs::path wad = fs::path(KELDRAVE_FREEDOOM_DIR) / "freedoom2.wad";
  if (!fs::exists(wad))
    GTEST_SKIP() << wad << " is missing: run scripts/fetch-freedoom to fetch the Freedoom WADs";
  if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0) {
    GTEST_SKIP() << "Python's PIL is missing (Debian: python3-pil; scripts/test installs it)";
  }
  Scratch dir;
  const Result result = run_keldrave(dir.path(), {wad.string(), "-p", "tex", "-g", "page.html"});
  ASSERT_EQ(result.status, 0) << result.out;
  size_t rgba = 0;
  if (const size_t at = result.err.find(" as RGBA)"); at != std::string::npos) {
    rgba = std::stoul(result.err.substr(result.err.rfind('(', at) + 1));
  }
  // Where freedoom2's maps draw its textures so that their faults show
  // (scripts/check-drawn-so), then the files.
  const std::string separator = kUnderWine ? "\\" : "/";
  EXPECT_EQ(result.err,
            "keldrave: made the folder tex\nkeldrave: made the folder tex" + separator +
                "flats\nkeldrave: by the maps' use: Medusa drawn on 0, tutti-frutti on 113 sides of "
                "9 maps, see-through on 78 sides of 2 maps, hall of mirrors on 244 sides of 14 maps\n"
                "keldrave: 903 PNG files in tex" +
                separator + (rgba == 0 ? std::string() : " (" + std::to_string(rgba) + " as RGBA)") +
                "\nkeldrave: 233 flats as PNG files in tex" + separator + "flats" + separator + "\n");
  dir.write("check.py", Bytes(kPilCheck, kPilCheck + std::strlen(kPilCheck)));
  const std::string command = "cd '" + dir.path().string() + "' && /usr/bin/python3 check.py '" +
                              wad.string() + "' tex > pil.txt 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const Bytes said = read_file(dir.path() / "pil.txt");
  const std::string pil(said.begin(), said.end());
  // Each file of the page's picture: stb decodes them alike.
  const Bytes html = read_file(dir.path() / "page.html");
  const GalleryPage page = read_gallery_page(std::string(html.begin(), html.end()));
  ASSERT_EQ(page.figures.size(), 903u);
  for (const PageFigure& figure : page.figures) {
    const size_t at = figure.caption.find("download=\"");
    ASSERT_NE(at, std::string::npos) << figure.name;
    const std::string name = figure.caption.substr(at + 10, figure.caption.find('"', at + 10) - at - 10);
    EXPECT_EQ(decoded_png(read_file(dir.path() / "tex" / name)), figure.image) << name;
  }
  // Paletted, in the WAD's colours, but the files counted as RGBA; of the 80
  // with holes, 72 take index 255 for them and 8, whose opaque pixels use
  // 255, index 254.
  EXPECT_EQ(pil, (rgba == 0 ? "" : "RGBA " + std::to_string(rgba) + "\n")
                         .insert(0, "P " + std::to_string(903 - rgba) + "\n") +
                     "transparent 254 8\ntransparent 255 72\n");
  // The flats: paletted in the WAD's colours, with no transparent pixel.
  const std::string flats_command = "cd '" + dir.path().string() + "' && /usr/bin/python3 check.py '" +
                                    wad.string() + "' tex/flats > flats.txt 2>&1";
  ASSERT_EQ(std::system(flats_command.c_str()), 0);
  const Bytes flats = read_file(dir.path() / "flats.txt");
  EXPECT_EQ(std::string(flats.begin(), flats.end()), "P 233\n");
}

}  // namespace
}  // namespace keldrave::e2e
