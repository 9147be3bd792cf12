// Whole runs in memory in surroundings that a run cannot take for granted:
// symbolic links at output names, another run in the folder, standard
// streams that go to the WAD or to an output file, a console that makes a
// write wait when Ctrl-C comes, a file deleted or cut by another program,
// and paths and names that would hide a character on standard error.
#include "app/surroundings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "fs/error_code.h"
#include "io/printable.h"
#include "testing/expectations.h"
#include "testing/run_in_memory.h"

namespace keldrave {
namespace {

// "Runtime error NNN at PLACE." and its line end.
std::string report(int code, const char* place) {
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), "Runtime error %03d at %s.\r\n", code, place);
  return text.data();
}

TEST(Surroundings, AnOutputNameThatIsASymbolicLinkIsRefusedAtItsCreate) {
  // To a file elsewhere, to no file, and to the WAD.
  for (const char* target : {"../other/victim", "../other/none", "DOOM.WAD"}) {
    for (const LinkRefusal& c : kLinkRefusals) {
      SCOPED_TRACE(testing::Message() << c.name << " -> " << target);
      MemoryFileSystem fs;
      fs.put("DOOM.WAD", small_wad());
      fs.put("../other/victim", {1, 2, 3});
      fs.make_symbolic_link(c.name, target);
      RunOutcome outcome = run_in_memory(fs);
      EXPECT_EQ(outcome.status, code_from_errno(ELOOP));
      EXPECT_TRUE(outcome.out.ends_with(report(code_from_errno(ELOOP), c.place))) << lines(outcome.out);
      EXPECT_EQ(outcome.err, std::string("keldrave: ") + c.name +
                                 " is a symbolic link; keldrave writes only ordinary files\n" + c.files_left);
      // The link, and what it leads to, as they were.
      EXPECT_TRUE(fs.is_symbolic_link(c.name));
      EXPECT_EQ(fs.contents("../other/victim"), (Bytes{1, 2, 3}));
      EXPECT_FALSE(fs.exists("../other/none"));
      EXPECT_EQ(fs.contents("DOOM.WAD"), small_wad());
    }
  }
}

TEST(Surroundings, AWadThatIsASymbolicLinkIsReadThroughIt) {
  MemoryFileSystem fs;
  fs.put("wads/doom.wad", small_wad());
  fs.make_symbolic_link("DOOM.WAD", "wads/doom.wad");
  RunOutcome outcome = run_in_memory(fs);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, kSmallWadTranscript);
}

TEST(Surroundings, ARunInAFolderThatAnotherRunHoldsWritesNothing) {
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", small_wad());
  fs.lock_elsewhere(".");
  RunOutcome outcome = run_in_memory(fs, {"DOOM.WAD"});
  EXPECT_EQ(outcome.status, code_from_errno(EWOULDBLOCK));
  EXPECT_EQ(outcome.out, report(code_from_errno(EWOULDBLOCK), "0001:00C0"));
  EXPECT_EQ(outcome.err,
            "keldrave: another keldrave run is writing in /home/doomer/wads; one run at a time writes in a "
            "folder\n");
  EXPECT_EQ(fs.names(), std::vector<std::string>{"DOOM.WAD"});
}

TEST(Surroundings, ARunHoldsItsFolderWhileItWritesAndLeavesNothingOfTheLock) {
  // The console looks whether another run could take the folder at each of
  // its writes: the first comes in the middle of the run.
  struct Probe : MemoryConsole {
    explicit Probe(FileSystem& fs) : fs(fs) {}
    FileSystem& fs;
    std::vector<int> codes;
    IoResult write_out(std::span<const uint8_t> src) override {
      LockResult other = fs.lock_folder(".");
      codes.push_back(other.code);
      if (other.handle >= 0) fs.close(other.handle);
      return MemoryConsole::write_out(src);
    }
  };
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", small_wad());
  Probe console(fs);
  EXPECT_EQ(run_in_memory(fs, console).status, 0);
  ASSERT_FALSE(console.codes.empty());
  EXPECT_EQ(console.codes.front(), code_from_errno(EWOULDBLOCK));
  EXPECT_EQ(fs.open_handles(), 0u);
  EXPECT_EQ(run_in_memory(fs).status, 0);  // the next run takes the folder
}

TEST(Surroundings, StandardStreamsNeverGoToTheWadOrAnOutputFile) {
  struct Case {
    const char* what;
    std::optional<std::string> output_file;
    std::optional<std::string> error_file;
    std::string out;
    std::string err;
  } cases[] = {
      {"standard output the WAD", "DOOM.WAD", std::nullopt, "",
       "keldrave: standard output is DOOM.WAD, the WAD being read, which keldrave never writes to\n"},
      {"standard output the wall list", "WALLLIST.DAT", std::nullopt, "",
       "keldrave: standard output is WALLLIST.DAT, an output file of this run; the transcript and the index "
       "cannot share a file\n"},
      {"standard error the WAD", std::nullopt, "DOOM.WAD", report(kFileInUse, "0001:00B0"), ""},
      {"standard error a list file", std::nullopt, "TEXTURE2.DAT", report(kFileInUse, "0001:00B0"), ""},
      {"both the WAD", "DOOM.WAD", "DOOM.WAD", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", small_wad());
    MemoryConsole console;
    console.output_file = c.output_file;
    console.error_file = c.error_file;
    // An argument that would be named on standard error, before anything else.
    RunOutcome outcome = run_in_memory(fs, console, {"DOOM.WAD", "extra"});
    EXPECT_EQ(outcome.status, kFileInUse);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(fs.names(), std::vector<std::string>{"DOOM.WAD"});
  }
  // Only a run that reads a WAD is refused.
  MemoryFileSystem fs;
  MemoryConsole console;
  console.output_file = "DOOM.WAD";
  EXPECT_EQ(run_in_memory(fs, console, {"--version"}).status, 0);
}

TEST(Surroundings, CtrlCWhileTheConsoleWaitsEndsTheRunAtOnce) {
  const Bytes long_wad =
      game_wad({std::vector<TextureDef>(600, TextureDef{"T"}), std::nullopt, {}, {}, {}}).build();
  const std::string kTexture1Left =
      "keldrave: TEXTURE1.DAT is left over; WALLLIST.DAT and PATCINDX.DAT are untouched\n";
  struct Case {
    const char* what;
    Bytes wad;
    size_t waits_after;  // standard output takes this many bytes, then waits
    std::optional<size_t> disk_space;
    std::string err;
    std::vector<std::string> files;
  } cases[] = {
      {"in the texture phase",
       long_wad,
       256,
       std::nullopt,
       "keldrave: interrupted\n" + kTexture1Left,
       {"DOOM.WAD", "TEXTURE1.DAT"}},
      // The transcript of the small WAD is 190 bytes: its last 62 go out once
      // the run has written everything else.
      {"the last write-out of a complete run",
       small_wad(),
       128,
       std::nullopt,
       "keldrave: interrupted\nkeldrave: WALLLIST.DAT and PATCINDX.DAT are complete\n",
       {"DOOM.WAD", "PATCINDX.DAT", "WALLLIST.DAT"}},
      {"the report of a full disk",
       small_wad(),
       0,
       6,
       "keldrave: interrupted\n" + kTexture1Left,
       {"DOOM.WAD", "TEXTURE1.DAT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", c.wad);
    if (c.disk_space) fs.set_space_left(*c.disk_space);
    MemoryConsole console;
    console.waits_after = c.waits_after;
    RunOutcome outcome = run_in_memory(fs, console);
    EXPECT_EQ(outcome.status, kInterruptStatus);
    // What the console had not taken is dropped, the report with it.
    EXPECT_EQ(outcome.out.size(), c.waits_after);
    EXPECT_EQ(outcome.out.find("Runtime error"), std::string::npos);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(fs.names(), c.files);
  }
}

TEST(Surroundings, AListFileThatAnotherProgramDeletedIsNotSaidToBeLeftOver) {
  // TEXTURE1.DAT is gone when the run deletes it.
  struct DeletedElsewhere : MemoryFileSystem {
    int remove(const std::string& name) override {
      if (name == "TEXTURE1.DAT") MemoryFileSystem::remove(name);
      return MemoryFileSystem::remove(name);
    }
  };
  DeletedElsewhere fs;
  fs.put("DOOM.WAD", small_wad());
  RunOutcome outcome = run_in_memory(fs);
  EXPECT_EQ(outcome.status, kNoSuchFile);
  EXPECT_EQ(outcome.err, "keldrave: cannot delete TEXTURE1.DAT: " + std::string(std::strerror(ENOENT)) +
                             "\n"
                             "keldrave: TEXTURE2.DAT is left over; WALLLIST.DAT is complete; PATCINDX.DAT is "
                             "untouched\n");
  EXPECT_EQ(fs.names(), (std::vector<std::string>{"DOOM.WAD", "TEXTURE2.DAT", "WALLLIST.DAT"}));
}

TEST(Surroundings, AWadCutWhileItIsReadIsDescribedWithItsSizeThen) {
  // Once the texture phase has read TEXTURE1, another program cuts the WAD
  // to 100 bytes: the search for TEXTURE2 finds the directory gone.
  const Bytes wad = small_wad();
  struct CutLater : MemoryFileSystem {
    int64_t directory = 0;
    int directory_reads = 0;
    IoResult read_at(int handle, int64_t pos, std::span<uint8_t> dst) override {
      if (pos == directory && ++directory_reads == 2) cut("DOOM.WAD", 100);
      return MemoryFileSystem::read_at(handle, pos, dst);
    }
  };
  CutLater fs;
  fs.put("DOOM.WAD", wad);
  fs.directory = static_cast<int64_t>(wad.size()) - int64_t{8} * 16;
  RunOutcome outcome = run_in_memory(fs);
  EXPECT_EQ(outcome.status, kReadErrorStatus);
  EXPECT_EQ(outcome.err, "keldrave: DOOM.WAD: the directory of 8 entries at offset " +
                             std::to_string(fs.directory) +
                             " lies past the end of the file (100 bytes); the file looks cut short, as "
                             "by an incomplete download\n"
                             "keldrave: TEXTURE1.DAT and TEXTURE2.DAT are left over; WALLLIST.DAT and "
                             "PATCINDX.DAT are untouched\n");
}

TEST(Surroundings, NamesOnStandardErrorCannotHideACharacter) {
  struct Case {
    const char* what;
    std::string path;
    std::string shown;
  } cases[] = {
      {"a C1 control", "c1-\xC2\x9B[2J.wad", "c1-\\u009B[2J.wad"},
      {"a right-to-left override", "rlo-\u202Edaw.exe", "rlo-\\u202Edaw.exe"},
      {"a line separator", "ls-\u2028.wad", "ls-\\u2028.wad"},
      // On Windows, a folder's separator, shown as it is.
      {"a backslash before what reads as an escape", "bs\\x1B.wad",
       kBackslashInPaths == Backslash::escaped ? "bs\\\\x1B.wad" : "bs\\x1B.wad"},
      {"an escape character", "esc-\x1B.wad", "esc-\\x1B.wad"},
      {"a control byte and DEL", "ctl-\x01\x7F.wad", R"(ctl-\x01\x7F.wad)"},
      {"bytes that are not UTF-8", "bad-\xFF\xC3.wad", R"(bad-\xFF\xC3.wad)"},
      {"an overlong slash", "over-\xC0\xAF\xE0\x80\xAF.wad", R"(over-\xC0\xAF\xE0\x80\xAF.wad)"},
      {"a surrogate", "sur-\xED\xA0\x80.wad", R"(sur-\xED\xA0\x80.wad)"},
      {"a double quote", "q-\"x\".wad", R"(q-\"x\".wad)"},
      {"letters beyond ASCII", "Zo\u00eb \u00e9dition.wad", "Zo\u00eb \u00e9dition.wad"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", small_wad());
    EXPECT_EQ(run_in_memory(fs, {"DOOM.WAD", c.path}).err, "keldrave: ignoring " + c.shown + "\n");
    EXPECT_EQ(run_in_memory(fs, {c.path}).err,
              "keldrave: cannot open " + c.shown + ": " + std::strerror(ENOENT) + "\n");
  }
  // Patch names with a backslash and a quote, a control byte, bytes that
  // are not UTF-8 or an overlong form, a C1 control and an override, each
  // inside the quotes of a warning.
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", game_wad({{{"A"}},
                               std::nullopt,
                               {"P\\\"Q", "\x01X", "\xFFY", "\xC0\xAF", "\xC2\x9B", "\xE2\x80\xAE"},
                               {},
                               {}})
                         .build());
  EXPECT_EQ(run_in_memory(fs).err,
            "keldrave: warning: 6 of the 6 patch names in PNAMES have no lump in the WAD; PATCINDX.DAT gives "
            "them offset 0 and size 0:\n"
            "keldrave: \"P\\\\\\\"Q\" \"\\x01X\" \"\\xFFY\" \"\\xC0\\xAF\" \"\\u009B\" \"\\u202E\"\n");
}

}  // namespace
}  // namespace keldrave
