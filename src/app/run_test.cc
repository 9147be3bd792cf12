#include "app/run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <new>

#include "io/runtime.h"
#include "testing/expectations.h"
#include "testing/run_in_memory.h"
#include "testing/wad_builder.h"
#include "wad/wad_reader.h"

namespace keldrave {
namespace {

TEST(WadPath, FirstArgumentWithMoreThanBlanksTrimmedAndWhole) {
  const std::string long_path(300, 'x');
  struct Case {
    std::vector<std::string> args;
    std::string path;
  } cases[] = {
      {{}, "DOOM.WAD"},
      {{"", " \t ", "\x01"}, "DOOM.WAD"},
      {{" \tmy wads/doom 2.wad \r\n"}, "my wads/doom 2.wad"},
      {{"  ", "first.wad", "second.wad"}, "first.wad"},
      {{long_path}, long_path},
  };
  for (const Case& c : cases) EXPECT_EQ(wad_path(c.args), c.path);
}

TEST(Run, CompleteRunWritesTheTwoIndexFilesAndTheTranscript) {
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", small_wad());
  for (const char* old : {"TEXTURE1.DAT", "TEXTURE2.DAT", "WALLLIST.DAT", "PATCINDX.DAT"}) {
    fs.put(old, {1, 2, 3});
  }
  RunOutcome outcome = run_in_memory(fs);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, kSmallWadTranscript);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(fs.names(), (std::vector<std::string>{"DOOM.WAD", "PATCINDX.DAT", "WALLLIST.DAT"}));
  EXPECT_EQ(fs.contents("WALLLIST.DAT").size(), 48u);
  EXPECT_EQ(fs.contents("PATCINDX.DAT").size(), 8u);
  EXPECT_EQ(fs.contents("DOOM.WAD"), small_wad());
}

TEST(Run, WadThatCannotBeOpenedGivesTheUsageText) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"C:\\GAMES\\DOOM2.WAD"}}) {
    MemoryFileSystem fs;
    RunOutcome outcome = run_in_memory(fs, args);
    EXPECT_EQ(outcome.status, kUsageStatus);
    EXPECT_EQ(outcome.out, kUsageText);
    EXPECT_TRUE(fs.names().empty());
  }
}

TEST(Run, StopsAndWhatTheyLeave) {
  const Bytes wad = small_wad();
  struct Case {
    const char* what;
    Bytes wad;
    const char* wad_name;
    const char* directory;  // a directory of this name in the current one
    int read_fault;         // reads of the WAD fail with this code
    int status;
    const char* out;
    std::vector<std::string> files;
  } cases[] = {
      {"WAD shorter than its header",
       Bytes(wad.begin(), wad.begin() + 11),
       "DOOM.WAD",
       nullptr,
       0,
       kReadErrorStatus,
       "Error reading DOOM.WAD\r\n",
       {"DOOM.WAD", "TEXTURE1.DAT"}},
      {"WAD that cannot be read",
       wad,
       "DOOM.WAD",
       nullptr,
       EIO,
       kReadErrorStatus,
       "Error reading DOOM.WAD\r\n",
       {"DOOM.WAD", "TEXTURE1.DAT"}},
      {"list file name taken by a directory",
       wad,
       "DOOM.WAD",
       "TEXTURE1.DAT",
       0,
       21,
       "Runtime error 021 at 0003:0010.\r\n",
       {"DOOM.WAD"}},
      {"WAD under the name of a list file",
       wad,
       "TEXTURE1.DAT",
       nullptr,
       0,
       26,
       "Runtime error 026 at 0003:0010.\r\n",
       {"TEXTURE1.DAT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put(c.wad_name, c.wad);
    if (c.directory) fs.make_directory(c.directory);
    fs.faults(c.wad_name).read = c.read_fault;
    RunOutcome outcome = run_in_memory(fs, {c.wad_name});
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(fs.names(), c.files);
    EXPECT_EQ(fs.contents(c.wad_name), c.wad);
  }
}

TEST(Run, AFailedCloseIsReportedAtItsOwnPlace) {
  struct Case {
    const char* file;
    const char* report;
  } cases[] = {
      {"TEXTURE1.DAT", "Runtime error 005 at 0003:0030.\r\n"},
      {"TEXTURE2.DAT", "Runtime error 005 at 0003:0070.\r\n"},
      {"WALLLIST.DAT", "Runtime error 005 at 0004:0080.\r\n"},
      {"DOOM.WAD", "Runtime error 005 at 0001:0060.\r\n"},
      {"PATCINDX.DAT", "Runtime error 005 at 0001:0070.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", small_wad());
    fs.faults(c.file).close = EIO;
    RunOutcome outcome = run_in_memory(fs);
    EXPECT_EQ(outcome.status, EIO);
    EXPECT_TRUE(outcome.out.ends_with(c.report)) << lines(outcome.out);
  }
}

TEST(Run, HelpAndVersionCreateNoFile) {
  struct Case {
    const char* arg;
    const char* text;
  } cases[] = {{"-h", "format:  KELDRAVE <filename>\r\n"},
               {" --help ", "format:  KELDRAVE <filename>\r\n"},
               {"--version", "keldrave " KELDRAVE_VERSION "\r\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", small_wad());
    RunOutcome outcome = run_in_memory(fs, {c.arg});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_NE(outcome.out.find(c.text), std::string::npos) << outcome.out;
    EXPECT_EQ(fs.names(), std::vector<std::string>{"DOOM.WAD"});
  }
}

TEST(Run, AFailedAllocationIsARuntimeError) {
  struct Exhausted : MemoryFileSystem {
    Transferred read_at(int, int64_t, std::span<uint8_t>) override { throw std::bad_alloc(); }
  };
  Exhausted fs;
  fs.put("DOOM.WAD", small_wad());
  RunOutcome outcome = run_in_memory(fs);
  EXPECT_EQ(outcome.status, 12);
  EXPECT_EQ(outcome.out, "Runtime error 012 at 0001:00A0.\r\n");
}

TEST(Run, ACompleteRunWhoseLastTextCannotGoOutFails) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    size_t space;   // what standard output takes: all but the last write-out
    int full_code;  // 0: standard output comes up short, as a full disk does
    int status;
  } cases[] = {
      {"complete run, full disk",
       {},
       std::string_view(kSmallWadTranscript).size() / 128 * 128,
       0,
       kShortWrite},
      {"version, broken pipe", {"--version"}, 0, EPIPE, EPIPE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", small_wad());
    MemoryConsole console;
    console.space_left = c.space;
    console.full_code = c.full_code;
    RunOutcome outcome = run_in_memory(fs, console, c.args);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.out.find("Runtime error"), std::string::npos);
  }
}

TEST(Run, InterruptEndsTheRunWith255AndNoReport) {
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", small_wad());
  MemoryConsole console;
  console.interrupt = true;
  RunOutcome outcome = run_in_memory(fs, console);
  EXPECT_EQ(outcome.status, kInterruptStatus);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(fs.names(), std::vector<std::string>{"DOOM.WAD"});
}

}  // namespace
}  // namespace keldrave
