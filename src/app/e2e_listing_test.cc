// The listing of the built keldrave: refused where it would be the WAD,
// another output, a standard stream, a link or a file keldrave did not
// write, in memory and on the operating system alike; and on the Freedoom
// WADs, read back by Python's json module.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "testing/expectations.h"
#include "testing/memory_file_system.h"
#include "testing/process.h"
#include "testing/process_expectations.h"
#include "testing/program_under_test.h"
#include "testing/run_in_memory.h"
#include "testing/scratch.h"

namespace keldrave::e2e {
namespace {

namespace fs = std::filesystem;

// The last line of standard error in the refusals that stop before either index file is opened for
// writing. The error texts are compared whole, so this wording has to match the program's to the
// letter; the two cases about standard streams expect no such line.
const std::string kUntouched = "keldrave: WALLLIST.DAT and PATCINDX.DAT are untouched\n";

// Copies the characters alone, with no terminating zero, so an empty string makes an empty file.
Bytes bytes_of(const std::string& text) { return {text.begin(), text.end()}; }
std::string text_of(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// Each case runs twice from the same table: first inside the test process on a file system in
// memory, then as the built program in a scratch folder. A refusal has to leave both as they were,
// while a success has to put a listing under the name given.
TEST(Keldrave, AListingIsRefusedWhereItWouldOverwriteWhatItMustNot) {
  // Built from kLinkRefused because the status for a refused link depends on the platform. The
  // literal 0 pads a status of two digits to three, so 40 would read "Runtime error 040".
  const std::string kLinkReport = "Runtime error 0" + std::to_string(kLinkRefused) + " at 0001:00D0.\r\n";
  // The opening of a listing and no more, cut inside its textures array and so not valid JSON. The
  // case that uses it expects to be written over, which means an earlier listing has to be known
  // by how it starts, not by parsing it whole.
  const std::string kEarlier = R"({"generator":"keldrave 0.9.0","wad":"DOOM.WAD","iwad":null,"textures":[)";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    // No value means that no such file exists, while an empty string means a file of zero bytes.
    // The two are separate cases: an empty file may be written over, as a new one may be made.
    std::optional<std::string> before;  // what the listing's name holds before the run
    // Relative to the folder of the run. No case sets both this and before, since the two would
    // claim the same name.
    const char* link_to;                // or: a symbolic link to this
    const char* stdout_file;            // standard output to the listing's name
    // With standard error sent to the listing's name, the test captures nothing from it, which is
    // why that case expects an empty err.
    const char* stderr_file;
    int status;
    // Compared as an ending only, so the empty string of the standard output case accepts whatever
    // was captured.
    std::string out;  // the transcript's end
    // Compared whole, unlike out, so an additional warning fails the case.
    std::string err;  // {dir}: the folder of the run
  } cases[] = {
      {"the WAD",
       {"-l", "DOOM.WAD"},
       std::nullopt,
       nullptr,
       nullptr,
       nullptr,
       26,
       "Runtime error 026 at 0007:0010.\r\n",
       "keldrave: cannot create DOOM.WAD in {dir}: it is the WAD being read\n" + kUntouched},
      {"an output of the run",
       {"-l", "WALLLIST.DAT"},
       std::nullopt,
       nullptr,
       nullptr,
       nullptr,
       26,
       "Runtime error 026 at 0007:0010.\r\n",
       "keldrave: cannot create WALLLIST.DAT in {dir}: it is WALLLIST.DAT, which this run writes\n" +
           kUntouched},
      {"the page of the run",
       {"-g", "x.out", "-l", "x.out"},
       std::nullopt,
       nullptr,
       nullptr,
       nullptr,
       26,
       "Runtime error 026 at 0006:0010.\r\n",
       "keldrave: cannot create x.out in {dir}: it is x.out, which this run writes\n" + kUntouched},
      // The link names no file until the run has made WALLLIST.DAT.
      {"a link to an output",
       {"-l", "l.json"},
       std::nullopt,
       "WALLLIST.DAT",
       nullptr,
       nullptr,
       kLinkRefused,
       kLinkReport,
       "keldrave: l.json is a symbolic link; keldrave writes only ordinary files\n" + kUntouched},
      {"a link to no file",
       {"-l", "l.json"},
       std::nullopt,
       "none.json",
       nullptr,
       nullptr,
       kLinkRefused,
       kLinkReport,
       "keldrave: l.json is a symbolic link; keldrave writes only ordinary files\n" + kUntouched},
      {"a file of another program",
       {"-l", "notes.json"},
       R"({"mine": 1})",
       nullptr,
       nullptr,
       nullptr,
       26,
       "Runtime error 026 at 0007:0010.\r\n",
       "keldrave: notes.json exists and is not a keldrave listing; the listing is written only to a new file "
       "or over an earlier listing (-l takes the listing's name: keldrave -l listing.json notes.json)\n" +
           kUntouched},
      // A name that can only be a folder's, there or not.
      {"a folder's name",
       {"-l", "nosuchdir/"},
       std::nullopt,
       nullptr,
       nullptr,
       nullptr,
       26,
       "Runtime error 026 at 0007:0010.\r\n",
       "keldrave: nosuchdir/ names a folder; -l takes a file name\n" + kUntouched},
      {"a page of keldrave",
       {"-l", "l.json", "DOOM.WAD"},
       "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
       "<meta name=\"generator\" content=\"keldrave 1.1.0\">\n",
       nullptr,
       nullptr,
       nullptr,
       26,
       "Runtime error 026 at 0007:0010.\r\n",
       "keldrave: l.json exists and is not a keldrave listing; the listing is written only to a new file "
       "or over an earlier listing (-l takes the listing's name: keldrave -l listing.json DOOM.WAD)\n" +
           kUntouched},
      {"standard output",
       {"-l", "l.json"},
       "",
       nullptr,
       "l.json",
       nullptr,
       26,
       "",
       "keldrave: standard output is l.json, the listing of this run; the transcript and the listing cannot "
       "share a file\n"},
      {"standard error",
       {"-l", "l.json"},
       "",
       nullptr,
       nullptr,
       "l.json",
       26,
       "Runtime error 026 at 0001:00B0.\r\n",
       ""},
      // Written: over an empty file, an earlier listing; beside the page.
      {"an empty file", {"-l", "l.json"}, "", nullptr, nullptr, nullptr, 0, kSmallWadTranscript, ""},
      {"an earlier listing",
       {"-l", "l.json"},
       kEarlier,
       nullptr,
       nullptr,
       nullptr,
       0,
       kSmallWadTranscript,
       ""},
      {"with a page",
       {"-l", "l.json", "-g", "g.html"},
       std::nullopt,
       nullptr,
       nullptr,
       nullptr,
       0,
       kSmallWadTranscript,
       "keldrave: g.html: 3 of 3 textures marked (missing or damaged patches); see the page\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Finds the listing's name by position: it is args[1] when -l comes first, and args[3] when
    // one other option with its value stands before it, as in {"-g", "x.out", "-l", "x.out"}. A
    // new case has to keep to one of these two shapes.
    const std::string name = c.args[c.args[0] == "-l" ? 1 : 3];
    // In memory.
    {
      MemoryFileSystem memory;
      memory.put("DOOM.WAD", small_wad());
      if (c.before) memory.put(name, bytes_of(*c.before));
      if (c.link_to) memory.make_symbolic_link(name, c.link_to);
      MemoryConsole console;
      if (c.stdout_file) console.output_file = c.stdout_file;
      if (c.stderr_file) console.error_file = c.stderr_file;
      // Taken after the WAD, the earlier file and the link are in place, so that whatever differs
      // later is the run's doing.
      const auto before = memory.files();
      RunOutcome outcome = run_in_memory(memory, console, c.args);
      // The file system in memory refuses a link as Linux does, under Wine too.
      const bool link_refused = c.status == kLinkRefused && c.status != 0;
      // The in-memory run expects ELOOP for a link whatever kLinkRefused is on this platform. The
      // comparison with 0 above keeps the successful cases from passing for refused links should
      // kLinkRefused be 0.
      EXPECT_EQ(outcome.status, link_refused ? ELOOP : c.status);
      EXPECT_TRUE(outcome.out.ends_with(link_refused
                                            ? "Runtime error 0" + std::to_string(ELOOP) + " at 0001:00D0.\r\n"
                                            : std::string(c.out)))
          << outcome.out;
      // A copy, since the case is const and its {dir} is needed again for the second run, whose
      // folder is another. The 5 is the length of "{dir}", and only the first one is replaced.
      std::string err = c.err;
      if (size_t at = err.find("{dir}"); at != std::string::npos) err.replace(at, 5, "/home/doomer/wads");
      EXPECT_EQ(outcome.err, err);
      if (c.status != 0) {
        // Covers the index files too: a refusal that came after WALLLIST.DAT was made would show
        // here.
        EXPECT_EQ(memory.files(), before);
      } else {
        EXPECT_TRUE(
            text_of(memory.contents(name)).starts_with(R"({"generator":"keldrave )" KELDRAVE_VERSION));
      }
      // Holds for refusals and successes alike: an early stop must also close what it opened.
      EXPECT_EQ(memory.open_handles(), 0u);
    }
    // On the operating system. A link to no file is no file at all to Wine.
    if (kUnderWine && c.link_to) continue;
    Scratch dir;
    dir.write("DOOM.WAD", small_wad());
    if (c.before) dir.write(name, bytes_of(*c.before));
    // The target need not exist when the link is made, so both link cases begin with a link that
    // leads to no file.
    if (c.link_to) fs::create_symlink(c.link_to, dir.path() / name);
    // The names as they stand before the run, link included, for the comparison after a refusal.
    const std::set<std::string> files = dir.files();
    Launch launch;
    // There is no O_CREAT in these flags, so the file has to be there already; the case provides
    // it with an empty before.
    if (c.stdout_file) launch = {.stdout_file = c.stdout_file, .stdout_flags = O_WRONLY | O_TRUNC};
    // This assigns the whole Launch anew and would drop a stdout_file set just above. No case
    // redirects both streams.
    if (c.stderr_file) launch = {.stderr_file = c.stderr_file};
    Result result = run_keldrave(dir.path(), c.args, launch);
    EXPECT_EQ(result.status, c.status);
    EXPECT_TRUE(result.out.ends_with(c.out)) << result.out;
    expect_words(result.err, c.err, dir.path());
    // Checked after every run, successful ones included, as the WAD is only ever input.
    EXPECT_EQ(dir.read("DOOM.WAD"), small_wad());
    if (c.status != 0) {
      EXPECT_EQ(dir.files(), files);
      if (c.before) {
        // The set of names would not reveal a file emptied or written over in place, so its bytes
        // are compared as well. For the two stream cases this means the redirected file stays
        // empty: neither transcript nor message may land in it.
        EXPECT_EQ(dir.read(name), bytes_of(*c.before));
      }
    } else {
      EXPECT_TRUE(text_of(dir.read(name)).starts_with(R"({"generator":"keldrave )" KELDRAVE_VERSION));
    }
  }
}

// What Python's json module reads in a listing, against the index files
// beside it and the WAD, by the script's own reading of their bytes.
constexpr const char* kReadBack = R"(import json, struct, sys
listing_path, wad_path = sys.argv[1], sys.argv[2]
with open(listing_path, encoding="ascii") as f:
    listing = json.load(f)
wad = open(wad_path, "rb").read()
walls = open("WALLLIST.DAT", "rb").read()
index = open("PATCINDX.DAT", "rb").read()
assert listing["generator"] == "keldrave " + sys.argv[3], listing["generator"]
assert listing["wad"] == wad_path and listing["iwad"] is None and listing["cut"] is None
def name(raw):
    return raw.rstrip(b"\0").decode("latin-1")
kinds = {"missing-patch", "bad-patch-index", "bad-directory", "over-64k", "hole", "medusa",
         "see-through", "y-origin-ignored", "post-shift", "tall-patch", "column-offset-wraps",
         "lump-number-wraps", "width-wrap", "under-128", "taller-than-128", "shadowed",
         "never-drawn", "patch-differs"}
textures = listing["textures"]
assert len(textures) * 16 == len(walls)
users = {}
for k, texture in enumerate(textures):
    record = walls[16 * k:16 * k + 16]
    assert texture["name"] == name(record[:8]), texture["name"]
    offset = struct.unpack_from("<i", record, 8)[0]
    assert texture["offset"] == offset
    assert texture["lump"] in ("TEXTURE1", "TEXTURE2")
    width, height, count = struct.unpack_from("<hhxxxxh", wad, offset + 12)
    assert (texture["width"], texture["height"], len(texture["patches"])) == (width, height, count)
    drawn_elsewhere = any("game" in patch for patch in texture["patches"])
    assert drawn_elsewhere == ("patch-differs" in texture["checks"]), texture["name"]
    for kind, ranges in texture["checks"].items():
        assert kind in kinds, kind
        assert all(0 <= first <= last < width for first, last in ranges), (kind, ranges)
    for i, patch in enumerate(texture["patches"]):
        x, y, number = struct.unpack_from("<hhH", wad, offset + 22 + 10 * i)
        assert (patch["x"], patch["y"]) == (x, y)
        assert (patch["offset"], patch["size"]) == struct.unpack_from("<ii", index, 8 * number)
        if "game" in patch:
            assert list(patch["game"]) == ["file", "offset", "size"] and patch["game"]["file"] == wad_path
        users.setdefault(number, [])
        if k not in users[number][-1:]:
            users[number].append(k)
patches = listing["patches"]
assert len(patches) * 8 == len(index)
for number, patch in enumerate(patches):
    assert (patch["offset"], patch["size"]) == struct.unpack_from("<ii", index, 8 * number)
    assert patch["used_by"] == [textures[k]["name"] for k in users.get(number, [])], patch["name"]
print("textures", len(textures), "patches", len(patches),
      "placements", sum(len(t["patches"]) for t in textures),
      "unused", sum(1 for p in patches if not p["used_by"]))
)";

// The parameter is a WAD's file name within KELDRAVE_FREEDOOM_DIR. Each WAD is a test of its own,
// so one that is missing skips only itself.
class FreedoomListing : public ::testing::TestWithParam<const char*> {};

// Runs the program on a real WAD, then has the script above rebuild the expected values from the
// WAD and the two index files and assert that the listing agrees.
TEST_P(FreedoomListing, PythonsJsonReadsWhatTheIndexHolds) {
  const fs::path wad_path = fs::path(KELDRAVE_FREEDOOM_DIR) / GetParam();
  if (!fs::exists(wad_path)) GTEST_SKIP() << wad_path << " is missing: run scripts/fetch-freedoom";
  if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "/usr/bin/python3 is missing";
  Scratch dir;
  // The script compares the listing's "wad" with its own second argument, so the program and the
  // script must be given the same path string.
  Result result = run_keldrave(dir.path(), {"--list", "list.json", wad_path.string()}, kLimited);
  ASSERT_EQ(result.status, 0) << result.out;
  // Where the maps draw the textures so that their faults show, as
  // scripts/check-drawn-so finds it from python3-omg's reading.
  const std::map<std::string, std::string> drawn = {
      {"freedoom1.wad",
       "Medusa drawn on 0, tutti-frutti on 243 sides of 21 maps, see-through on 235 sides of 4 maps, "
       "hall of mirrors on 565 sides of 19 maps"},
      {"freedoom2.wad",
       "Medusa drawn on 0, tutti-frutti on 113 sides of 9 maps, see-through on 78 sides of 2 maps, "
       "hall of mirrors on 244 sides of 14 maps"},
      {"freedm.wad",
       "Medusa drawn on 0, tutti-frutti on 4 sides of 2 maps, see-through on 1 side of 1 map, "
       "hall of mirrors on 76 sides of 6 maps"},
  };
  // The whole of standard error, so these WADs must cause no other message. The at() throws for a
  // name without an entry: a WAD added to the suite needs its line in drawn.
  EXPECT_EQ(result.err, "keldrave: by the maps' use: " + drawn.at(GetParam()) + "\n");
  {
    // The stream is closed at the end of this block, which flushes the script to disk before
    // Python opens it.
    std::ofstream script(dir.path() / "read_back.py");
    script << kReadBack;
  }
  // The cd matters because the script opens WALLLIST.DAT and PATCINDX.DAT by bare name. The
  // arguments are, in order, the listing, the WAD and the version that "generator" has to show.
  // With 2>&1 the traceback of a failed assert comes through the pipe and into the test's message.
  const std::string command = "cd '" + dir.path().string() +
                              "' && /usr/bin/python3 read_back.py list.json '" + wad_path.string() +
                              "' " KELDRAVE_VERSION " 2>&1";
  FILE* python = popen(command.c_str(), "r");
  ASSERT_NE(python, nullptr);
  std::string said;
  // Reads to the end before pclose, so the script can't stall on a full pipe. The int keeps EOF
  // distinct from a byte of value 255.
  for (int ch = std::fgetc(python); ch != EOF; ch = std::fgetc(python)) said += static_cast<char>(ch);
  // A failed assert ends Python with a status other than 0, and pclose passes that on.
  EXPECT_EQ(pclose(python), 0) << said;
  // The script prints its counts only after the last assert, so this line shows that it ran to its
  // end.
  EXPECT_TRUE(said.starts_with("textures ")) << said;
  // The counts go to the test's log for the reader; they are not compared with anything.
  std::cout << GetParam() << ": " << said;
}

// With no name generator, gtest numbers the tests by position, as in
// Freedoom/FreedoomListing.PythonsJsonReadsWhatTheIndexHolds/0 for freedoom1.wad; reordering the
// values changes what a filter selects.
INSTANTIATE_TEST_SUITE_P(Freedoom, FreedoomListing,
                         ::testing::Values("freedoom1.wad", "freedoom2.wad", "freedm.wad"));

}  // namespace
}  // namespace keldrave::e2e
