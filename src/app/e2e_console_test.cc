// The built keldrave's standard streams: terminals, pipes full, closed,
// non-blocking or read late, full devices, closed descriptors, Ctrl-C.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "io/failure.h"
#include "io/runtime.h"
#include "testing/expectations.h"
#include "testing/memory_console.h"
#include "testing/memory_file_system.h"
#include "testing/process.h"
#include "testing/process_expectations.h"
#include "testing/program_under_test.h"
#include "testing/run_in_memory.h"
#include "testing/scratch.h"
#include "testing/wad_builder.h"

namespace keldrave::e2e {
namespace {

TEST(Keldrave, StandardErrorStaysReadableOnATerminal) {
  if (kUnderWine) {
    GTEST_SKIP() << "Wine draws a Windows console of its own on a terminal, with its own line wrapping";
  }
  // Both streams on one pseudo-terminal, as a user sees them: 187 of 350
  // patch names without a lump, as in a game WAD that names the patches of
  // its full version.
  Scratch dir;
  dir.write("DOOM.WAD", game_wad(many_missing_patches()).build());
  int master = -1, slave = -1;
  std::array<char, 128> terminal{};
  ASSERT_EQ(openpty(&master, &slave, terminal.data(), nullptr, nullptr), 0);
  int out[2] = {}, err[2] = {};
  pid_t pid =
      start(dir.path(), {}, out, err, 0, {.stdout_file = terminal.data(), .stderr_file = terminal.data()});
  close(out[0]);
  close(err[0]);
  EXPECT_EQ(wait_status(pid), 0);
  fcntl(master, F_SETFL, O_NONBLOCK);
  std::string text = read_all(master);
  close(master);
  close(slave);
  size_t err_lines = 0;
  for (size_t at = text.find("keldrave: "); at != std::string::npos; at = text.find("keldrave: ", at + 1)) {
    ++err_lines;
    EXPECT_TRUE(at > 0 && text[at - 1] == '\n') << "a line of standard error starts inside the transcript";
  }
  EXPECT_EQ(err_lines, 1 + 8u);  // the summary and 8 lines of names, the last "and N more"
  EXPECT_LE(err_lines, 24u);
  EXPECT_NE(text.find("PATCINDX.DAT Done.\r\r\nkeldrave: warning: 187 of the 350 patch names"),
            std::string::npos)
      << text;
}

TEST(Keldrave, StandardOutputOnAFullDevice) {
  // The console fails at its first write-out: the report cannot be seen,
  // and the status is the failure's, for a long transcript as for a short one.
  Scratch dir;
  dir.write("DOOM.WAD", small_wad());
  for (const char* arg : {"DOOM.WAD", "--version"}) {
    SCOPED_TRACE(arg);
    Result result = run_keldrave(dir.path(), {arg}, {.stdout_file = "/dev/full"});
    EXPECT_EQ(result.status, kShortWrite);
    // Windows says a full disk in words of its own.
    EXPECT_TRUE(result.err.starts_with("keldrave: cannot write to standard output: " +
                                       (kUnderWine ? "" : std::string(std::strerror(ENOSPC)) + "\n")))
        << result.err;
    // A pipe that nobody reads any more is a failure with the system's code,
    // not a kill by SIGPIPE.
    EXPECT_EQ(run_keldrave(dir.path(), {arg}, {.stdout_closed = true}).status, kBrokenPipe);
  }
  // A run that has failed keeps its own status.
  dir.write("CUT.WAD", {'I', 'W', 'A', 'D', 0});
  EXPECT_EQ(run_keldrave(dir.path(), {"CUT.WAD"}, {.stdout_closed = true}).status, 1);
}

// A WAD of one texture lump whose transcript is just over 4096 bytes and no
// whole number of 128-byte pieces: through a pipe of 4096 bytes that is not
// read, every write but the last write-out of the complete run goes in.
Bytes wad_whose_last_write_out_waits() {
  auto wad_of = [](size_t textures) {
    return game_wad({std::vector<TextureDef>(textures, TextureDef{"T"}), std::nullopt, {}, {}, {}}).build();
  };
  auto transcript_length = [](const Bytes& wad) {
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", wad);
    return run_in_memory(fs).out.size();
  };
  // Each texture is a dot in the texture phase and one in the merge: 4097
  // or 4098 bytes.
  const size_t kFrom = 1900;
  Bytes wad = wad_of(kFrom + (4097 + 1 - transcript_length(wad_of(kFrom))) / 2);
  size_t length = transcript_length(wad);
  EXPECT_TRUE(length == 4097 || length == 4098) << length;
  return wad;
}

TEST(Keldrave, CtrlCWhileAConsoleWriteWaitsEndsTheRunAtOnce) {
  if (kUnderWine) {
    GTEST_SKIP() << "Wine does not turn SIGINT into Ctrl-C for a program whose output is a pipe, and a "
                    "Windows write blocked on a full pipe is not interrupted";
  }
  // The pipe takes 4096 bytes: the texture phase's text fills it when one
  // lump holds 10000 textures; with 1500 in each, the merge's does.
  std::vector<TextureDef> many(10000, TextureDef{"T"});
  std::vector<TextureDef> some(1500, TextureDef{"T"});
  const Bytes texture_phase = game_wad({many, std::nullopt, {}, {}, {}}).build();
  const Bytes merge = game_wad({some, some, {}, {}, {}}).build();
  const std::string kInTextures =
      "keldrave: interrupted\nkeldrave: TEXTURE1.DAT is left over; WALLLIST.DAT and PATCINDX.DAT are "
      "untouched\n";
  const std::string kInMerge =
      "keldrave: interrupted\nkeldrave: WALLLIST.DAT is incomplete; TEXTURE1.DAT and TEXTURE2.DAT are left "
      "over; PATCINDX.DAT is "
      "untouched\n";
  enum class Reader {
    reads,   // reads everything after Ctrl-C
    leaves,  // goes away right after Ctrl-C, as in a pipeline
    never,   // never reads: the write can only end by Ctrl-C
  };
  struct Case {
    const char* what;
    const Bytes& wad;
    Reader reader;
    bool nonblocking;  // a write that cannot go in fails with EAGAIN, and keldrave waits
    std::string err;
  } cases[] = {
      {"texture phase", texture_phase, Reader::reads, false, kInTextures},
      {"merge", merge, Reader::reads, false, kInMerge},
      {"merge, reader gone", merge, Reader::leaves, false, kInMerge},
      {"texture phase, never read", texture_phase, Reader::never, false, kInTextures},
      {"texture phase, non-blocking, never read", texture_phase, Reader::never, true, kInTextures},
      {"last write-out of a complete run, never read", wad_whose_last_write_out_waits(), Reader::never, false,
       "keldrave: interrupted\nkeldrave: WALLLIST.DAT and PATCINDX.DAT are complete\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch dir;
    dir.write("DOOM.WAD", c.wad);
    int out[2] = {}, err[2] = {};
    pid_t pid = start(dir.path(), {}, out, err, 4096, {.stdout_nonblocking = c.nonblocking});
    ASSERT_TRUE(wait_until_full(out[0]));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(pid, SIGINT);
    if (c.reader == Reader::leaves) close(out[0]);
    if (c.reader == Reader::reads) {
      std::string text = read_all(out[0]);
      close(out[0]);
      EXPECT_EQ(text.find("Runtime error"), std::string::npos);
      EXPECT_GE(text.size(), 4096u);
      // Where it blocked: in the merge, its progress line had begun.
      EXPECT_EQ(text.find("Sorting texture names.") != std::string::npos, &c.wad == &merge);
    }
    std::optional<int> status = status_within(pid, std::chrono::seconds(10));
    EXPECT_EQ(status, std::optional<int>(kInterruptStatus)) << "none: still running 10 s after Ctrl-C";
    if (c.reader == Reader::never) close(out[0]);
    EXPECT_EQ(read_all(err[0]), c.err);
    close(err[0]);
  }
}

TEST(Keldrave, CtrlCWhileStandardErrorWaitsEndsTheRunAtOnce) {
  if (kUnderWine) {
    GTEST_SKIP() << "Wine does not turn SIGINT into Ctrl-C for a program whose output is a pipe";
  }
  // 1000 ignored arguments of 100 letters: their lines fill the pipe of
  // standard error, which is never read, before the WAD is opened.
  std::vector<std::string> args = {"DOOM.WAD"};
  args.reserve(1001);
  for (int i = 0; i < 1000; ++i) args.push_back("more" + std::string(90, 'x') + std::to_string(100000 + i));
  Scratch dir;
  dir.write("DOOM.WAD", game_wad({{{"A"}}, std::nullopt, {"P1"}, {"P1"}, {}}).build());
  const std::string transcript = (dir.path() / "transcript").string();
  dir.write("transcript", {});
  int out[2] = {}, err[2] = {};
  pid_t pid = start(dir.path(), args, out, err, 0, {.stdout_file = transcript.c_str()});
  // A line that does not fit whole waits: the pipe holds less than it can,
  // and no more comes.
  const int capacity = fcntl(err[0], F_GETPIPE_SZ);
  int queued = 0;
  for (int stable = 0, tries = 0; stable < 20 && tries < 2000; ++tries) {
    int before = queued;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ioctl(err[0], FIONREAD, &queued);
    stable = queued == before && queued > capacity - 4096 ? stable + 1 : 0;
  }
  ASSERT_GT(queued, capacity - 4096);
  kill(pid, SIGINT);
  std::optional<int> status = status_within(pid, std::chrono::seconds(10));
  EXPECT_EQ(status, std::optional<int>(kInterruptStatus)) << "none: still running 10 s after Ctrl-C";
  std::string text = read_all(err[0]);
  for (int fd : {out[0], err[0]}) close(fd);
  EXPECT_TRUE(text.starts_with("keldrave: ignoring more")) << text.substr(0, 80);
  EXPECT_LT(text.size(), 1000u * 110);
  EXPECT_EQ(dir.files(), (std::set<std::string>{"DOOM.WAD", "transcript"}));
  // Read, the same run ends well.
  EXPECT_EQ(run_keldrave(dir.path(), args).status, 0);
}

TEST(Keldrave, ClosedStandardDescriptorsAreNeverAnOutputFile) {
  if (kUnderWine) {
    GTEST_SKIP()
        << "Wine opens its own files on a closed descriptor 0, 1 or 2 before keldrave.exe starts (its "
           "connection to the Wine server among them); Windows hands out handles, not the lowest free "
           "number";
  }
  // Patches without a lump: their warnings go to standard error.
  const Bytes wad = game_wad({{{"B"}, {"A"}}, std::nullopt, {"P1", "P2", "P3"}, {}, {}}).build();
  const int kClosed = kUnderWine ? 6 : EBADF;  // ERROR_INVALID_HANDLE
  struct Case {
    const char* what;
    std::array<bool, 3> closed;
  } cases[] = {
      {"standard input", {true, false, false}},
      {"standard output", {false, true, false}},
      {"standard error", {false, false, true}},
      {"all three", {true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch dir;
    dir.write("DOOM.WAD", wad);
    Result result = run_keldrave(dir.path(), {}, {.closed = c.closed});
    // As in memory with a console whose every write fails as on a closed
    // descriptor, when standard output is closed.
    MemoryFileSystem memory;
    memory.put("DOOM.WAD", wad);
    MemoryConsole console;
    if (c.closed[1]) {
      console.space_left = 0;
      console.full_code = kClosed;
    }
    RunOutcome expected = run_in_memory(memory, console);
    EXPECT_EQ(result.status, expected.status);
    EXPECT_EQ(result.out, expected.out);
    EXPECT_EQ(result.err, c.closed[2] ? "" : expected.err);
    std::set<std::string> names;
    for (const auto& [name, bytes] : memory.files()) {
      names.insert(name);
      EXPECT_EQ(dir.read(name), bytes) << name;
    }
    EXPECT_EQ(dir.files(), names);
  }
}

TEST(Keldrave, ANonBlockingStandardOutputWaitsForALateReader) {
  // A pipe of 4096 bytes whose write end is non-blocking, read only after
  // half a second: keldrave waits where a write cannot go in yet.
  std::vector<TextureDef> textures(3000, TextureDef{"T"});
  const Bytes wad = game_wad({textures, textures, {"P1"}, {"P1"}, {}}).build();
  Scratch dir;
  dir.write("DOOM.WAD", wad);
  int out[2] = {}, err[2] = {};
  pid_t pid = start(dir.path(), {}, out, err, 4096, {.stdout_nonblocking = true});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::string err_text;
  std::thread drain_err([&] { err_text = read_all(err[0]); });
  std::string out_text = read_all(out[0]);
  drain_err.join();
  close(out[0]);
  close(err[0]);
  EXPECT_EQ(err_text, "");
  expect_as_in_memory(dir.path(), {wait_status(pid), out_text, err_text}, in_memory({{"DOOM.WAD", wad}}));
}

TEST(Keldrave, OnATerminalEachStatementShowsAtOnce) {
  if (kUnderWine) {
    GTEST_SKIP() << "Wine draws a Windows console of its own on a terminal, with its own line wrapping and "
                    "writes";
  }
  if (geteuid() != 0) {
    GTEST_SKIP() << "the kernel shows the counts of a process that has ended (/proc/PID/io) to root only";
  }
  // Standard output on a pseudo-terminal: the text of each statement goes
  // out when the statement ends, each progress dot on its own, after the
  // records written before it. The kernel counts the process's write calls.
  Scratch dir;
  dir.write(
      "DOOM.WAD",
      game_wad({std::vector<TextureDef>(300, TextureDef{"T"}), std::nullopt, {"P1"}, {"P1"}, {}}).build());
  // The write calls of a run with standard output on the file, read before
  // the process is reaped.
  auto writes_of_run = [&](const char* stdout_file) {
    int out[2] = {}, err[2] = {};
    pid_t pid = start(dir.path(), {}, out, err, 0, {.stdout_file = stdout_file});
    close(out[0]);
    close(err[0]);
    siginfo_t info{};
    EXPECT_EQ(waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    size_t writes = 0;
    for (size_t value = 0; io >> key >> value;) {
      if (key == "syscw:") writes = value;
    }
    EXPECT_EQ(wait_status(pid), 0);
    return writes;
  };
  int master = -1, slave = -1;
  std::array<char, 128> terminal{};
  ASSERT_EQ(openpty(&master, &slave, terminal.data(), nullptr, nullptr), 0);
  // The transcript fits the terminal's buffer: nothing needs to read it
  // before the program ends.
  const size_t writes = writes_of_run(terminal.data());
  fcntl(master, F_SETFL, O_NONBLOCK);
  std::string text = read_all(master);
  close(master);
  close(slave);
  const size_t progress = 300 + 300 + 1;  // the textures, the merge, the patch
  EXPECT_NE(text.find(std::string(300, '.')), std::string::npos);
  // A write of console text for each statement and one of records before
  // it; text sent 128 bytes at a time would take a tenth of that.
  EXPECT_GE(writes, progress);
  // A character device that is no terminal takes the text as a file does,
  // 128 bytes at a time.
  EXPECT_LT(writes_of_run("/dev/null"), progress / 10);
}

}  // namespace
}  // namespace keldrave::e2e
