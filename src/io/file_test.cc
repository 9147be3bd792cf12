#include "io/file.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "io/record_file.h"
#include "testing/memory_console.h"
#include "testing/memory_file_system.h"

namespace keldrave {
namespace {

class FileTest : public ::testing::Test {
 protected:
  MemoryFileSystem fs;
  MemoryConsole console;
  Runtime runtime{fs, console};
};

TEST_F(FileTest, OpenAndCreateFailuresLeaveTheFileClosed) {
  fs.make_directory("DIR");
  struct Case {
    const char* name;
    bool create;
    int code;
  } cases[] = {{"MISSING", false, ENOENT}, {"DIR", true, EISDIR}, {"DIR", false, EISDIR}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordFile file(runtime, c.name);
    if (c.create) {
      file.create();
    } else {
      file.open(Access::read_write);
    }
    EXPECT_EQ(runtime.take_status(), c.code);
    EXPECT_FALSE(file.is_open());
    file.read_record();
    EXPECT_EQ(runtime.take_status(), kNotOpen);
  }
}

TEST_F(FileTest, CreateEmptiesAFileButNeverOneHeldOpenReadOnly) {
  fs.put("OLD", {1, 2, 3});
  RecordFile old(runtime, "OLD");
  old.create();
  EXPECT_EQ(runtime.failure(), 0);
  EXPECT_TRUE(fs.contents("OLD").empty());

  fs.put("WAD", {1, 2, 3});
  WadFile wad(runtime, "WAD");
  wad.open();
  RecordFile output(runtime, "WAD");
  output.create();
  EXPECT_EQ(runtime.take_status(), ETXTBSY);
  EXPECT_EQ(fs.contents("WAD"), (MemoryFileSystem::Bytes{1, 2, 3}));
}

TEST_F(FileTest, WadReadsDeliverWhatTheFileHolds) {
  fs.put("F", {10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
  WadFile file(runtime, "F");
  file.open();
  std::array<uint8_t, 28> dst{};
  dst.fill(0xEE);
  EXPECT_EQ(file.read_at(0, dst), 10u);
  EXPECT_EQ(dst[9], 19);
  EXPECT_EQ(dst[10], 0xEE);  // bytes not delivered keep their content
  EXPECT_EQ(file.read_at(10, dst), 0u);
  EXPECT_EQ(file.read_at(3, std::span(dst).first(0)), 0u);
  EXPECT_EQ(file.read_at(1000, dst), 0u);  // past the end: nothing to read
  EXPECT_EQ(file.read_at(-4, dst), 0u);    // before the start: nothing either
  EXPECT_EQ(runtime.failure(), 0);         // fewer bytes is no failure
}

TEST_F(FileTest, RecordFileOfOddLengthEndsWithAShortRecord) {
  fs.put("L", {1, 2, 3, 4, 5, 6});
  RecordFile file(runtime, "L");
  file.open(Access::read_write);
  EXPECT_FALSE(file.end_of_file());
  EXPECT_EQ(file.read_record(), 0x04030201);
  EXPECT_EQ(runtime.failure(), 0);
  EXPECT_FALSE(file.end_of_file());  // 2 bytes left: not at the end yet
  EXPECT_EQ(file.read_record(), 0x0605);
  EXPECT_EQ(runtime.take_status(), kShortRecord);
  EXPECT_TRUE(file.end_of_file());
}

TEST_F(FileTest, EmptyFileIsAtItsEndAtOnce) {
  fs.put("E", {});
  RecordFile file(runtime, "E");
  file.open(Access::read_write);
  EXPECT_TRUE(file.end_of_file());
}

TEST_F(FileTest, WriteFailuresGiveTheirCodes) {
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
  for (WriteMode mode : {WriteMode::direct, WriteMode::behind}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (mode == WriteMode::direct ? ", directly" : ", behind"));
      MemoryFileSystem disk;
      Runtime layer(disk, console, mode);
      disk.set_space_left(c.space);
      disk.faults("OUT").write = c.fault;
      RecordFile out(layer, "OUT");
      out.create();
      out.write_record(0x04030201);
      out.close();
      EXPECT_EQ(layer.failure(), c.code);
      EXPECT_EQ(disk.contents("OUT").size(), c.kept);
    }
  }
}

TEST_F(FileTest, OperationsOnAClosedFileFailWith103) {
  fs.put("F", {1, 2, 3, 4});
  RecordFile file(runtime, "F");
  file.open(Access::read_write);
  file.close();
  EXPECT_EQ(runtime.failure(), 0);
  auto expect_103 = [&](const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(runtime.take_status(), kNotOpen);
  };
  file.read_record();
  expect_103("read record");
  file.write_record(1);
  expect_103("write record");
  EXPECT_FALSE(file.end_of_file());
  expect_103("end of file");
  file.close();
  expect_103("close");
  WadFile wad(runtime, "F");
  std::array<uint8_t, 4> bytes{};
  EXPECT_EQ(wad.read_at(0, bytes), 0u);
  expect_103("WAD read");
}

TEST_F(FileTest, DeletingAnOpenFileRemovesTheNameOnly) {
  fs.put("L", {1, 2, 3, 4});
  RecordFile file(runtime, "L");
  file.open(Access::read_write);
  file.remove();
  EXPECT_EQ(runtime.failure(), 0);
  EXPECT_FALSE(fs.exists("L"));
  EXPECT_TRUE(file.is_open());
  EXPECT_EQ(file.read_record(), 0x04030201);
  EXPECT_EQ(runtime.failure(), 0);
  file.remove();
  EXPECT_EQ(runtime.take_status(), ENOENT);
}

TEST_F(FileTest, AFailureStaysUntilTakenWhateverSucceedsAfterIt) {
  fs.put("F", {1, 2, 3, 4});
  RecordFile missing(runtime, "MISSING");
  RecordFile file(runtime, "F");
  missing.open(Access::read_write);
  file.open(Access::read_write);  // these succeed; the code stays
  file.read_record();
  EXPECT_TRUE(file.is_open());
  EXPECT_EQ(runtime.failure(), ENOENT);
  EXPECT_EQ(runtime.take_status(), ENOENT);
  EXPECT_EQ(runtime.failure(), 0);
}

TEST_F(FileTest, FilesCloseWhenTheyGoOutOfScope) {
  {
    RecordFile file(runtime, "F");
    file.create();
    EXPECT_EQ(fs.open_handles(), 1u);
  }
  EXPECT_EQ(fs.open_handles(), 0u);
}

}  // namespace
}  // namespace keldrave
