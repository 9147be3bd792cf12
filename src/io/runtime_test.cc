/*
 * Runs Runtime over an in-memory console and file system and compares the console text and the
 * exit status. A fixture member catches the Stop that ends a run and then does the final
 * write-out, so text still buffered at the stop counts too. Cases that need a differently set
 * console build their own Runtime.
 */
#include "io/runtime.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

#include "io/record_file.h"
#include "testing/memory_console.h"
#include "testing/memory_file_system.h"

namespace keldrave {
namespace {

class RuntimeTest : public ::testing::Test {
 protected:
  // Runs f, which ends the run, and gives the exit status.
  template <typename F>
  int stop_status(F f) {
    try {
      f();
    } catch (const Stop& stop) {
      // A stop can leave text in the buffer; without this call console.out would lack it.
      runtime.write_out_at_end();
      return stop.status;
    }
    // ADD_FAILURE lets the function go on, so it still needs a value: -1, which no test expects.
    ADD_FAILURE() << "the run did not stop";
    return -1;
  }

  // Both come before runtime, which holds references to them and so must be destroyed first.
  MemoryFileSystem fs;
  MemoryConsole console;
  Runtime runtime{fs, console};
};

TEST_F(RuntimeTest, StatementsAfterAFailureWriteNothing) {
  // On a terminal "kept " goes out at once, before the failure is recorded.
  console.terminal = true;
  runtime.write("kept ");
  runtime.record_failure({5, Operation::write, "TEXTURE1.DAT"});
  runtime.writeln("dropped");
  runtime.write(".");
  runtime.writeln_regardless("Error reading DOOM.WAD");
  EXPECT_EQ(console.out, "kept Error reading DOOM.WAD\r\n");
}

TEST_F(RuntimeTest, ConsoleTextWaitsForAFullBufferUnlessOnATerminal) {
  for (int i = 0; i < 200; ++i) runtime.write(".");
  EXPECT_EQ(console.out.size(), 128u);  // one full buffer went out
  EXPECT_EQ(console.writes, std::vector<size_t>{128});
  // The other 72 of the 200 dots were still waiting in the buffer.
  runtime.write_out_at_end();
  EXPECT_EQ(console.out, std::string(200, '.'));

  MemoryConsole terminal;
  terminal.terminal = true;
  Runtime on_terminal(fs, terminal);
  on_terminal.write(".");
  on_terminal.writeln("x");
  // A line and its end share one write: "x" and "\r\n" make 3 bytes.
  EXPECT_EQ(terminal.writes, (std::vector<size_t>{1, 3}));
}

TEST_F(RuntimeTest, AConsoleThatCannotTakeTheTextSetsTheStatus) {
  struct Case {
    const char* what;
    // With 0 the console takes nothing yet names no error, which the transcript turns into
    // kShortWrite.
    int full_code;
    int code;
  } cases[] = {{"file full", 0, kShortWrite}, {"broken pipe", EPIPE, EPIPE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryConsole full;
    full.terminal = true;
    full.space_left = 3;
    full.full_code = c.full_code;
    Runtime layer(fs, full);
    layer.writeln("hello");
    EXPECT_EQ(layer.failure(), c.code);
    EXPECT_EQ(full.out, "hel");
  }
}

TEST_F(RuntimeTest, CheckReportsTheCodeAndItsPlaceAfterTheTextSoFar) {
  struct Case {
    int code;
    Place place;
    const char* report;
  } cases[] = {
      {ENOENT, {3, 0x10}, "...Runtime error 002 at 0003:0010.\r\n"},
      {kShortWrite, {4, 0xB0}, "...Runtime error 101 at 0004:00B0.\r\n"},
  };
  for (const Case& c : cases) {
    MemoryConsole screen;
    Runtime layer(fs, screen);
    layer.write("...");
    layer.check(c.place);  // nothing to report
    layer.record_failure({c.code, Operation::write, "TEXTURE1.DAT"});
    std::optional<Stop> stopped;
    try {
      layer.check(c.place);
    } catch (const Stop& stop) {
      stopped = stop;
    }
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->status, c.code);
    EXPECT_EQ(stopped->place, c.place);
    EXPECT_EQ(stopped->failure->file, "TEXTURE1.DAT");
    // The dots were still buffered at the check; the report sends them out before its own line.
    EXPECT_EQ(screen.out, c.report);
  }
}

TEST_F(RuntimeTest, AnInterruptWhileTheConsoleWritesOutKeepsTheTextForTheEnd) {
  console.terminal = true;
  // The second look comes before any byte is sent, so all 24 stay buffered.
  console.interrupt_after_looks = 1;  // the statement looks first, then its write-out
  EXPECT_EQ(stop_status([&] { runtime.writeln("Sorting texture names."); }), kInterruptStatus);
  EXPECT_EQ(console.out, "Sorting texture names.\r\n");
}

TEST_F(RuntimeTest, InterruptStopsWith255AndWritesOutTheBuffer) {
  for (int i = 0; i < 50; ++i) runtime.write(".");
  console.interrupt = true;
  RecordFile file(runtime, "F");
  EXPECT_EQ(stop_status([&] { file.create(); }), kInterruptStatus);
  // The keyboard is looked at before the file is made.
  EXPECT_FALSE(fs.exists("F"));
  EXPECT_EQ(console.out, std::string(50, '.'));  // written out, no report after it
}

}  // namespace
}  // namespace keldrave
