/*
 * Tests the file layer and the console statements against an in-memory file system and console.
 * The fixture shares one Io among the steps of a test, so a code left in INOUTRES carries over
 * until take_status clears it. Tests that run a table of cases over failing disks or consoles
 * build a new Io for each case to keep them apart. Stops are observed by catching Stop, as the run
 * function does.
 */
#include "driver/io.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "driver/memory_console.h"
#include "driver/memory_file_system.h"

namespace keldrave {
namespace {

class IoTest : public ::testing::Test {
 protected:
  // Puts the file in place and opens it under the FILEMODE in force, so a test that wants a
  // read-only handle sets FILEMODE first.
  FileVar opened(const std::string& name, MemoryFileSystem::Bytes bytes, uint16_t record_size) {
    fs.put(name, std::move(bytes));
    FileVar file;
    Io::bind(file, name);
    io.open_for_reading(file, record_size);
    EXPECT_EQ(io.INOUTRES, 0);
    return file;
  }
  // Runs f, which ends the run, and gives the exit status.
  template <typename F>
  int stop_status(F f) {
    try {
      f();
    } catch (const Stop& stop) {
      // The run function does the same in its handler; without it, buffered text would not reach
      // console.out.
      io.write_out_at_stop();
      return stop.status;
    }
    ADD_FAILURE() << "the run did not stop";
    return -1;
  }

  MemoryFileSystem fs;
  MemoryConsole console;
  Io io{fs, console};
};

TEST_F(IoTest, OpenAndCreateFailuresLeaveTheFileClosed) {
  fs.make_directory("DIR");
  fs.put("WAD", {1, 2, 3});
  struct Case {
    const char* name;
    bool bind;
    bool create;
    int code;
  } cases[] = {
      {"MISSING", true, false, ENOENT},  {"DIR", true, true, EISDIR},
      {"DIR", true, false, EISDIR},      {"UNBOUND", false, false, kNotBound},
      {"UNBOUND", false, true, kNotBound},
  };
  // The same Io serves all cases, which works because take_status clears the code after each
  // failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileVar file;
    if (c.bind) Io::bind(file, c.name);
    if (c.create) {
      io.create(file, 4);
    } else {
      io.open_for_reading(file, 1);
    }
    EXPECT_EQ(io.take_status(), c.code);
    EXPECT_FALSE(file.open);
    uint8_t byte;
    // A failed open must leave the variable unusable: the read gives 0 records and reports
    // kNotOpen rather than reaching the file system with a stale handle.
    EXPECT_EQ(io.read_with_count(file, &byte, 1), 0u);
    EXPECT_EQ(io.take_status(), kNotOpen);
  }
}

TEST_F(IoTest, CreateEmptiesAFileButNeverOneHeldOpenReadOnly) {
  fs.put("OLD", {1, 2, 3});
  FileVar old;
  Io::bind(old, "OLD");
  io.create(old, 4);
  EXPECT_EQ(io.INOUTRES, 0);
  EXPECT_TRUE(fs.contents("OLD").empty());

  // Opens WAD read only, which is what makes the create below fail; the file system protects files
  // held that way.
  io.FILEMODE = 0;
  FileVar wad = opened("WAD", {1, 2, 3}, 1);
  FileVar output;
  Io::bind(output, "WAD");
  io.create(output, 4);
  EXPECT_EQ(io.take_status(), ETXTBSY);
  // The refusal must come before the file is cut, so its three bytes are still there.
  EXPECT_EQ(fs.contents("WAD"), (MemoryFileSystem::Bytes{1, 2, 3}));
}

TEST_F(IoTest, ReadWithCountDeliversWhatTheFileHolds) {
  FileVar file = opened("F", {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, 1);
  uint8_t dst[28];
  std::fill(std::begin(dst), std::end(dst), 0xEE);
  // 28 records are asked for and 10 exist, so the count alone tells the caller how much of dst is
  // valid.
  EXPECT_EQ(io.read_with_count(file, dst, 28), 10u);
  EXPECT_EQ(dst[9], 19);
  EXPECT_EQ(dst[10], 0xEE);  // bytes not delivered keep their content
  EXPECT_EQ(io.read_with_count(file, dst, 4), 0u);
  EXPECT_EQ(io.read_with_count(file, dst, 0), 0u);
  EXPECT_EQ(io.INOUTRES, 0);  // fewer bytes is no failure

  io.seek(file, 1000);  // past the end: no failure, nothing to read
  EXPECT_TRUE(io.end_of_file(file));
  EXPECT_EQ(io.read_with_count(file, dst, 4), 0u);
  // Seeking to a negative record is accepted; with 1-byte records the position becomes -4.
  io.seek(file, -4);  // before the start: nothing to read either
  EXPECT_EQ(io.read_with_count(file, dst, 4), 0u);
  EXPECT_EQ(io.INOUTRES, 0);
}

TEST_F(IoTest, RecordFileOfOddLengthEndsWithAShortRecord) {
  // Six bytes make one whole 4-byte record and a half one: the first read moves the position to 4,
  // the second to 6.
  FileVar file = opened("L", {1, 2, 3, 4, 5, 6}, 4);
  uint8_t record[4] = {9, 9, 9, 9};
  EXPECT_FALSE(io.end_of_file(file));
  io.read_record(file, record);
  EXPECT_EQ(io.INOUTRES, 0);
  EXPECT_FALSE(io.end_of_file(file));  // 2 bytes left: not at the end yet
  io.read_record(file, record);
  EXPECT_EQ(io.take_status(), kShortRecord);
  EXPECT_EQ(record[0], 5);
  EXPECT_EQ(record[1], 6);
  EXPECT_EQ(record[2], 3);  // left from the first record
  EXPECT_TRUE(io.end_of_file(file));
  // Position 6 divided by 4 rounds down to 1, though two reads were made.
  EXPECT_EQ(io.position(file), 1);  // 6 bytes of 4-byte records
}

TEST_F(IoTest, EmptyFileIsAtItsEndAtOnce) {
  // Position 0 already equals size 0, so a loop that tests end_of_file first never reads.
  FileVar file = opened("E", {}, 4);
  EXPECT_TRUE(io.end_of_file(file));
}

// A short write keeps the bytes that fitted and gives kShortWrite, while an error code from the
// disk means nothing was stored.
TEST_F(IoTest, WriteFailuresGiveTheirCodes) {
  const uint8_t record[4] = {1, 2, 3, 4};
  struct Case {
    const char* what;
    size_t space;
    int fault;
    int code;
    size_t kept;
  } cases[] = {
      {"room for it", 100, 0, 0, 4},
      {"disk full", 2, 0, kShortWrite, 2},
      {"device error", 100, EIO, EIO, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new disk and layer for each case, so neither stored bytes nor an earlier INOUTRES leak
    // into the next.
    MemoryFileSystem disk;
    Io layer(disk, console);
    disk.set_space_left(c.space);
    disk.faults("OUT").write = c.fault;
    FileVar out;
    Io::bind(out, "OUT");
    layer.create(out, 4);
    layer.write_record(out, record);
    EXPECT_EQ(layer.INOUTRES, c.code);
    EXPECT_EQ(disk.contents("OUT").size(), c.kept);
  }
}

TEST_F(IoTest, OperationsOnAClosedFileFailWith103) {
  FileVar file = opened("F", {1, 2, 3, 4}, 4);
  io.close(file);
  EXPECT_EQ(io.INOUTRES, 0);
  uint8_t record[4] = {};
  // Taking the status after each operation clears it, so each expectation proves that the
  // operation just made set the code itself.
  auto expect_103 = [&](const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(io.take_status(), kNotOpen);
  };
  io.read_record(file, record);
  expect_103("read record");
  io.write_record(file, record);
  expect_103("write record");
  io.seek(file, 0);
  expect_103("seek");
  EXPECT_EQ(io.position(file), 0);
  expect_103("position");
  EXPECT_FALSE(io.end_of_file(file));
  expect_103("end of file");
  io.close(file);
  expect_103("close");
}

TEST_F(IoTest, DeletingAnOpenFileRemovesTheNameOnly) {
  FileVar file = opened("L", {1, 2, 3, 4}, 4);
  io.erase(file);
  EXPECT_EQ(io.INOUTRES, 0);
  EXPECT_FALSE(fs.exists("L"));
  EXPECT_TRUE(file.open);
  uint8_t record[4];
  // The handle outlives the name, so reading goes on; the second erase looks up the name again and
  // finds nothing.
  io.read_record(file, record);
  EXPECT_EQ(io.INOUTRES, 0);
  io.erase(file);
  EXPECT_EQ(io.take_status(), ENOENT);
}

TEST_F(IoTest, AFailureStaysUntilTakenWhateverSucceedsAfterIt) {
  fs.put("F", {1, 2, 3, 4});
  FileVar missing, file;
  Io::bind(missing, "MISSING");
  Io::bind(file, "F");
  io.open_for_reading(missing, 4);
  // Success leaves INOUTRES alone, so several operations can share one check that still sees the
  // earlier failure.
  io.open_for_reading(file, 4);  // these succeed; the code stays
  io.seek(file, 0);
  EXPECT_TRUE(file.open);
  EXPECT_EQ(io.INOUTRES, ENOENT);
  EXPECT_EQ(io.take_status(), ENOENT);
  EXPECT_EQ(io.INOUTRES, 0);
}

TEST_F(IoTest, StatementsAfterAFailureWriteNothing) {
  // On a character device every statement goes out at once, so console.out shows the result
  // without a stop.
  console.char_device = true;
  io.write("kept ");
  io.INOUTRES = 5;
  io.writeln("dropped");
  io.write(".");
  io.writeln_regardless("Error reading DOOM.WAD");
  EXPECT_EQ(console.out, "kept Error reading DOOM.WAD\r\n");
}

TEST_F(IoTest, ConsoleTextWaitsForAFullBufferUnlessOnATerminal) {
  // After 128 dots the buffer empties itself; the other 72 wait until write_out_at_stop.
  for (int i = 0; i < 200; ++i) io.write(".");
  EXPECT_EQ(console.out.size(), 128u);  // one full buffer went out
  EXPECT_EQ(console.writes, std::vector<size_t>{128});
  io.write_out_at_stop();
  EXPECT_EQ(console.out, std::string(200, '.'));

  MemoryConsole terminal;
  terminal.char_device = true;
  Io on_terminal(fs, terminal);
  on_terminal.write(".");
  on_terminal.writeln("x");
  // The second statement sends its text and line end together: "x" and two bytes of line end make
  // one write of 3.
  EXPECT_EQ(terminal.writes, (std::vector<size_t>{1, 3}));
}

TEST_F(IoTest, AConsoleThatCannotTakeTheTextSetsTheStatus) {
  struct Case {
    const char* what;
    int full_code;
    int code;
  } cases[] = {{"file full", 0, kShortWrite}, {"broken pipe", EPIPE, EPIPE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryConsole full;
    full.char_device = true;
    // "hello" with its line end is 7 bytes; the first attempt takes 3, and the next takes none and
    // gives either no code or full_code.
    full.space_left = 3;
    full.full_code = c.full_code;
    Io layer(fs, full);
    layer.writeln("hello");
    EXPECT_EQ(layer.INOUTRES, c.code);
    EXPECT_EQ(full.out, "hel");
  }
}

TEST_F(IoTest, CheckReportsTheCodeAndItsPlaceAfterTheTextSoFar) {
  struct Case {
    int code;
    Site site;
    const char* report;
  } cases[] = {
      {ENOENT, Site::kCreateTexture1, "...Runtime error 002 at 0003:0010.\r\n"},
      {kShortWrite, Site::kDeleteList2, "...Runtime error 101 at 0004:00B0.\r\n"},
  };
  for (const Case& c : cases) {
    MemoryConsole screen;
    Io layer(fs, screen);
    layer.write("...");
    // With INOUTRES at 0 the check returns without writing, so the report below appears once only.
    layer.check(c.site);  // nothing to report
    layer.INOUTRES = static_cast<int16_t>(c.code);
    int status = -1;
    try {
      // The catch below needs no write_out_at_stop: check empties the buffer before it writes the
      // report, which puts the dots first.
      layer.check(c.site);
    } catch (const Stop& stop) {
      status = stop.status;
    }
    EXPECT_EQ(status, c.code);
    EXPECT_EQ(screen.out, c.report);
  }
}

TEST_F(IoTest, InterruptStopsWith255AndWritesOutTheBuffer) {
  // Fifty bytes do not fill the buffer, so they are still waiting when the interrupt comes.
  for (int i = 0; i < 50; ++i) io.write(".");
  console.interrupt = true;
  FileVar file;
  Io::bind(file, "F");
  // The create polls first and throws before it reaches the file system, so F is never made.
  EXPECT_EQ(stop_status([&] { io.create(file, 4); }), kInterruptStatus);
  EXPECT_FALSE(fs.exists("F"));
  EXPECT_EQ(console.out, std::string(50, '.'));  // written out, no report after it
}

TEST(CodeFromErrno, KeepsTheLayerCodesFree) {
  EXPECT_EQ(code_from_errno(ENOENT), 2);
  EXPECT_EQ(code_from_errno(EISDIR), 21);
  // Errno 100 to 103 would read as the layer's own failures, so they move up by 140; numbers over
  // 255, such as 4000, share 250.
  for (int e = 100; e <= 103; ++e) EXPECT_EQ(code_from_errno(e), 240 + e - 100);
  EXPECT_EQ(code_from_errno(4000), 250);
}

}  // namespace
}  // namespace keldrave
