// The file layer on both backends: the in-memory file system of the tests
// and the operating system's, in a temporary directory. One table of cases
// runs on each, and where a failure can be made real on the operating
// system's, it is.
#include "io/file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <type_traits>

#include "fs/error_code.h"
#include "fs/path.h"
#include "io/record_file.h"
#include "testing/memory_console.h"
#include "testing/typed_backends.h"
#include "testing/write_mode.h"

namespace keldrave {
namespace {

template <typename Backend>
class FileLayer : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return backend.path(name); }

  Backend backend;
  MemoryConsole console;
  Runtime runtime{backend.fs(), console};
};

TYPED_TEST_SUITE(FileLayer, Backends, BackendNames);

TYPED_TEST(FileLayer, OpenAndCreateFailuresLeaveTheFileClosed) {
  this->backend.make_directory("DIR");
  this->backend.make_dangling_link("LINK");
  struct Case {
    const char* name;
    bool create;
    int code;
  } cases[] = {
      {"MISSING", false, ENOENT},
      {"LINK", false, ENOENT},
      {"DIR", true, TypeParam::kIsADirectory},
      {"DIR", false, TypeParam::kIsADirectory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << (c.create ? " created" : " opened"));
    RecordFile file(this->runtime, this->path(c.name));
    if (c.create) {
      file.create();
    } else {
      file.open(Access::read_write);
    }
    EXPECT_EQ(this->runtime.take_failure().code, c.code);
    file.read_record();  // the file stayed closed
    EXPECT_EQ(this->runtime.take_failure().code, kNotOpen);
  }
}

TYPED_TEST(FileLayer, CreateEmptiesAFileButNeverOneHeldOpenReadOnly) {
  this->backend.put("OLD", {1, 2, 3});
  RecordFile old(this->runtime, this->path("OLD"));
  old.create();
  EXPECT_EQ(this->runtime.pending_code(), 0);
  EXPECT_TRUE(this->backend.contents("OLD").empty());

  // Only the WAD is refused: a file that the run holds open for reading and
  // writing is cut by a create under another of its names.
  this->backend.put("LIST", {1, 2, 3, 4});
  this->backend.make_link("OTHER", "LIST");
  RecordFile list(this->runtime, this->path("LIST"));
  list.open(Access::read_write);
  RecordFile other(this->runtime, this->path("OTHER"));
  other.create();
  EXPECT_EQ(this->runtime.pending_code(), 0);
  EXPECT_TRUE(this->backend.contents("LIST").empty());

  this->backend.put("WAD", {1, 2, 3});
  InputFile wad(this->runtime, this->path("WAD"));
  wad.open();
  RecordFile output(this->runtime, this->path("WAD"));
  output.create();
  EXPECT_EQ(this->runtime.take_failure().code, kFileInUse);
  EXPECT_EQ(this->backend.contents("WAD"), (Bytes{1, 2, 3}));
}

TYPED_TEST(FileLayer, CreateNeverWritesThroughASymbolicLink) {
  this->backend.put("ELSEWHERE", {1, 2, 3});
  this->backend.put("WAD", {4, 5, 6});
  InputFile wad(this->runtime, this->path("WAD"));
  wad.open();
  struct Case {
    const char* link;
    const char* target;
  } cases[] = {{"TO_FILE", "ELSEWHERE"}, {"DANGLING", "NO_SUCH_FILE"}, {"TO_WAD", "WAD"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    if (std::string why = this->backend.make_symbolic_link(c.link, c.target); !why.empty())
      GTEST_SKIP() << why;
    RecordFile output(this->runtime, this->path(c.link));
    output.create();
    EXPECT_EQ(this->runtime.take_failure().code, TypeParam::kSymbolicLinkRefused);
    output.close();  // the file stayed closed
    EXPECT_EQ(this->runtime.take_failure().code, kNotOpen);
    EXPECT_TRUE(this->backend.fs().is_symbolic_link(this->path(c.link)));
  }
  EXPECT_FALSE(this->backend.fs().is_symbolic_link(this->path("WAD")));
  EXPECT_EQ(this->backend.contents("ELSEWHERE"), (Bytes{1, 2, 3}));
  EXPECT_EQ(this->backend.contents("WAD"), (Bytes{4, 5, 6}));
  EXPECT_FALSE(this->backend.exists("NO_SUCH_FILE"));
  // What is only read may be reached through a link.
  InputFile through(this->runtime, this->path("TO_WAD"));
  through.open();
  EXPECT_EQ(this->runtime.pending_code(), 0);
  EXPECT_EQ(through.size(), 3);
}

TYPED_TEST(FileLayer, OneLockOfAFolderAtATime) {
  FileSystem& fs = this->backend.fs();
  this->backend.make_directory("OTHER");
  FolderResult held = fs.hold_folder(this->path("."));
  ASSERT_EQ(held.code, 0);
  FolderResult second = fs.hold_folder(this->path("."));  // as another run would
  FolderResult other = fs.hold_folder(this->path("OTHER"));
  ASSERT_EQ(second.code, 0);
  ASSERT_EQ(other.code, 0);
  EXPECT_FALSE(fs.locked_by_another_run(this->path(".")));
  LockResult first = fs.lock_folder(held.handle);
  EXPECT_EQ(first.outcome, LockResult::Outcome::locked);
  EXPECT_GE(first.handle, 0);
  LockResult busy = fs.lock_folder(second.handle);
  EXPECT_EQ(busy.outcome, LockResult::Outcome::held_elsewhere);
  EXPECT_EQ(busy.code, TypeParam::kFolderBusy);
  // The run's own lock is no other run's.
  EXPECT_FALSE(fs.locked_by_another_run(this->path(".")));
  LockResult free = fs.lock_folder(other.handle);  // another folder is free
  EXPECT_EQ(free.outcome, LockResult::Outcome::locked);
  EXPECT_EQ(fs.close(free.handle), 0);
  EXPECT_EQ(fs.close(first.handle), 0);
  LockResult again = fs.lock_folder(second.handle);
  EXPECT_EQ(again.outcome, LockResult::Outcome::locked);
  for (int handle : {again.handle, held.handle, second.handle, other.handle}) EXPECT_EQ(fs.close(handle), 0);
}

// A folder renamed while it is held, and a symbolic link or a new folder
// put at its name: the names in the held folder are still the files in it.
TYPED_TEST(FileLayer, NamesInAHeldFolderStayInItWhenItIsRenamedOrReplaced) {
  FileSystem& fs = this->backend.fs();
  this->backend.make_directory("VICTIM");
  struct Case {
    const char* in_its_place;
    bool link;
  } cases[] = {{"a symbolic link", true}, {"a new folder", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in_its_place);
    this->backend.make_directory("OUT");
    FolderResult held = fs.hold_folder(this->path("OUT"));
    ASSERT_EQ(held.code, 0);
    OpenResult first = fs.create_in(held.handle, "A");
    ASSERT_EQ(first.code, 0);
    if constexpr (kWindows && std::is_same_v<TypeParam, OsBackend>) {
      // Windows keeps a folder held without delete sharing where it is: the
      // rename itself is refused.
      EXPECT_ANY_THROW(this->backend.rename_folder("OUT", "MOVED"));
      for (int handle : {first.handle, held.handle}) EXPECT_EQ(fs.close(handle), 0);
      return;
    }
    this->backend.rename_folder("OUT", c.link ? "MOVED_BY_LINK" : "MOVED");
    if (c.link) {
      if (std::string why = this->backend.make_symbolic_link("OUT", "VICTIM"); !why.empty())
        GTEST_SKIP() << why;
    } else {
      this->backend.make_directory("OUT");
    }
    OpenResult second = fs.create_in(held.handle, "B");
    ASSERT_EQ(second.code, 0);
    const uint8_t byte = 7;
    EXPECT_EQ(fs.write_at(second.handle, 0, std::span(&byte, 1)).count, 1u);
    EXPECT_EQ(fs.kind_in(held.handle, "B"), FileKind::file);
    EXPECT_EQ(fs.remove_in(held.handle, "A"), 0);
    for (int handle : {first.handle, second.handle, held.handle}) EXPECT_EQ(fs.close(handle), 0);
    const std::string moved = c.link ? "MOVED_BY_LINK/" : "MOVED/";
    EXPECT_EQ(this->backend.contents(moved + "B"), Bytes{7});
    EXPECT_FALSE(this->backend.exists(moved + "A"));
    EXPECT_FALSE(this->backend.exists("VICTIM/B"));
    EXPECT_FALSE(this->backend.exists("OUT/B"));
    if (c.link) this->backend.fs().remove(this->path("OUT"));
  }
}

TYPED_TEST(FileLayer, OneLockOfAFileAtATimeWhetherOrNotTheFileIsThere) {
  FileSystem& fs = this->backend.fs();
  this->backend.put("OLD", {1, 2});
  const LockResult fresh = fs.lock_file(this->path("NEW"));
  EXPECT_EQ(fresh.code, 0);
  EXPECT_EQ(fresh.open_code, 0);
  EXPECT_EQ(fs.lock_file(this->path("NEW")).code, TypeParam::kFolderBusy);
  const LockResult old = fs.lock_file(this->path("OLD"));
  EXPECT_EQ(old.code, 0);
  EXPECT_FALSE(old.made);
  EXPECT_EQ(this->backend.contents("OLD"), (Bytes{1, 2}));  // taken as it is
  EXPECT_EQ(fs.lock_file(this->path("OLD")).code, TypeParam::kFolderBusy);
  // The run that holds it writes it.
  OpenResult created = fs.create(this->path("OLD"));
  EXPECT_EQ(created.code, 0);
  EXPECT_EQ(fs.close(created.handle), 0);
  for (const LockResult& lock : {fresh, old}) EXPECT_EQ(fs.close(lock.handle), 0);
  const LockResult again = fs.lock_file(this->path("NEW"));
  EXPECT_EQ(again.code, 0);
  EXPECT_EQ(fs.close(again.handle), 0);
  // A folder and a symbolic link are refused as their create is.
  this->backend.make_directory("DIR");
  EXPECT_EQ(fs.lock_file(this->path("DIR")).open_code, TypeParam::kIsADirectory);
  if (this->backend.make_symbolic_link("LINK", "OLD").empty()) {
    EXPECT_EQ(fs.lock_file(this->path("LINK")).open_code, TypeParam::kSymbolicLinkRefused);
  }
}

// A file made and held open is removed by its name only while the name is
// still that file: not another put at its name, not one that a link at its
// folder leads to; through the folder held, wherever it has gone.
TYPED_TEST(FileLayer, RemoveOwnTakesOnlyTheFileItsHandleHolds) {
  FileSystem& fs = this->backend.fs();
  OpenResult own = fs.create(this->path("A"));
  ASSERT_EQ(own.code, 0);
  EXPECT_TRUE(fs.remove_own_in(kAsGiven, this->path("A"), own.handle));
  // On Windows the name goes with the last handle on the file.
  if constexpr (!TypeParam::kDeletedNameStaysWhileOpen) {
    EXPECT_FALSE(fs.remove_own_in(kAsGiven, this->path("A"), own.handle));
  }
  EXPECT_EQ(fs.close(own.handle), 0);
  EXPECT_FALSE(this->backend.exists("A"));
  if constexpr (!TypeParam::kDeletedNameStaysWhileOpen) {
    OpenResult replaced = fs.create(this->path("B"));
    ASSERT_EQ(replaced.code, 0);
    EXPECT_EQ(fs.remove(this->path("B")), 0);
    this->backend.put("B", {});
    EXPECT_FALSE(fs.remove_own_in(kAsGiven, this->path("B"), replaced.handle));
    EXPECT_TRUE(this->backend.exists("B"));
    EXPECT_EQ(fs.close(replaced.handle), 0);
  }
  this->backend.make_directory("SUB");
  this->backend.make_directory("VICTIM");
  OpenResult moved = fs.create(this->path("SUB/D"));
  ASSERT_EQ(moved.code, 0);
  this->backend.rename_folder("SUB", "OLD");
  this->backend.put("VICTIM/D", {});
  if (std::string why = this->backend.make_symbolic_link("SUB", "VICTIM"); why.empty()) {
    EXPECT_FALSE(fs.remove_own_in(kAsGiven, this->path("SUB/D"), moved.handle));
    EXPECT_TRUE(this->backend.exists("VICTIM/D"));
  }
  FolderResult held = fs.hold_folder(this->path("OLD"));
  ASSERT_EQ(held.code, 0);
  EXPECT_TRUE(fs.remove_own_in(held.handle, "D", moved.handle));
  for (int handle : {moved.handle, held.handle}) EXPECT_EQ(fs.close(handle), 0);
  EXPECT_FALSE(this->backend.exists("OLD/D"));
  EXPECT_TRUE(this->backend.exists("VICTIM/D"));
}

TYPED_TEST(FileLayer, AFileCutWhileOpenIsReadAsItIsNow) {
  this->backend.put("F", Bytes(10, 7));
  InputFile file(this->runtime, this->path("F"));
  file.open();
  this->backend.cut("F", 4);
  EXPECT_EQ(file.size(), 10);  // as opened
  EXPECT_EQ(file.size_now(), 4);
  std::array<uint8_t, 10> dst{};
  EXPECT_EQ(file.read_at(0, dst).count, 4u);
  EXPECT_EQ(this->runtime.pending_code(), 0);
}

TYPED_TEST(FileLayer, WadReadsDeliverWhatTheFileHolds) {
  this->backend.put("F", {10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
  InputFile file(this->runtime, this->path("F"));
  file.open();
  EXPECT_EQ(file.size(), 10);
  std::array<uint8_t, 28> dst{};
  dst.fill(0xEE);
  EXPECT_EQ(file.read_at(0, dst).count, 10u);
  EXPECT_EQ(dst[9], 19);
  EXPECT_EQ(dst[10], 0xEE);  // bytes not delivered keep their content
  EXPECT_EQ(file.read_at(7, std::span(dst).first(2)).count, 2u);
  EXPECT_EQ(dst[0], 17);
  EXPECT_EQ(file.read_at(10, dst).count, 0u);
  EXPECT_EQ(file.read_at(3, std::span(dst).first(0)).count, 0u);
  EXPECT_EQ(file.read_at(1000, dst).count, 0u);  // past the end: nothing to read
  EXPECT_EQ(file.read_at(-4, dst).count, 0u);    // before the start: nothing either
  EXPECT_EQ(file.read_at(INT32_MIN, dst).count, 0u);
  EXPECT_EQ(this->runtime.pending_code(), 0);  // fewer bytes is no failure
}

TYPED_TEST(FileLayer, RecordFileOfOddLengthEndsWithAShortRecord) {
  this->backend.put("L", {1, 2, 3, 4, 5, 6});
  RecordFile file(this->runtime, this->path("L"));
  file.open(Access::read_write);
  EXPECT_FALSE(file.end_of_file());
  EXPECT_EQ(file.read_record(), 0x04030201);
  EXPECT_EQ(this->runtime.pending_code(), 0);
  EXPECT_FALSE(file.end_of_file());  // 2 bytes left: not at the end yet
  EXPECT_EQ(file.read_record(), 0x0605);
  EXPECT_EQ(this->runtime.take_failure().code, kShortRecord);
  EXPECT_TRUE(file.end_of_file());
}

TYPED_TEST(FileLayer, EmptyFileIsAtItsEndAtOnce) {
  this->backend.put("E", {});
  RecordFile file(this->runtime, this->path("E"));
  file.open(Access::read_write);
  EXPECT_TRUE(file.end_of_file());
}

TYPED_TEST(FileLayer, WritesGoOutWholeUntilTheDiskIsFull) {
  for (WriteMode mode : {WriteMode::direct, WriteMode::behind}) {
    SCOPED_TRACE(mode == WriteMode::direct ? "directly" : "behind");
    TypeParam disk;
    if (std::string why = disk.limit_space(4096); !why.empty()) GTEST_SKIP() << why;
    Runtime layer(disk.fs(), this->console);
    set_write_mode(layer, mode);
    RecordFile out(layer, disk.path("OUT"));
    out.create();
    for (int32_t i = 0; i < 1024; ++i) out.write_record(i);
    out.open(Access::read_write);  // closes first, the records written out
    EXPECT_EQ(layer.pending_code(), 0);
    EXPECT_EQ(out.read_record(), 0);
    EXPECT_EQ(out.read_record(), 1);
    out.open(Access::read_write);
    for (int32_t i = 0; i < 1026; ++i) out.write_record(-1);  // the disk is full after 1024
    out.close();
    EXPECT_EQ(layer.pending_code(), kShortWrite);
    EXPECT_EQ(disk.contents("OUT"), Bytes(4096, 0xFF));
  }
}

TYPED_TEST(FileLayer, SeekReadsTheFileAgainWithWhatWasWritten) {
  for (WriteMode mode : {WriteMode::direct, WriteMode::behind}) {
    SCOPED_TRACE(mode == WriteMode::direct ? "directly" : "behind");
    Runtime layer(this->backend.fs(), this->console);
    set_write_mode(layer, mode);
    RecordFile file(layer, this->path("R"));
    file.create();
    file.write_record(1);
    file.write_record(2);
    file.seek(0);  // the records waiting go out first
    EXPECT_EQ(this->backend.contents("R"), (Bytes{1, 0, 0, 0, 2, 0, 0, 0}));
    EXPECT_EQ(file.size(), 8);
    EXPECT_EQ(file.read_record(), 1);
    EXPECT_EQ(file.read_record(), 2);
    EXPECT_TRUE(file.end_of_file());
    file.seek(0);
    EXPECT_EQ(file.read_record(), 1);
    file.write_record(3);  // over the second record, which was read ahead
    file.seek(4);
    EXPECT_EQ(file.read_record(), 3);
    file.seek(0);
    EXPECT_EQ(file.read_record(), 1);
    EXPECT_EQ(file.read_record(), 3);
    EXPECT_TRUE(file.end_of_file());
    EXPECT_EQ(layer.pending_code(), 0);
  }
}

TYPED_TEST(FileLayer, OperationsOnAClosedFileFailWith103) {
  this->backend.put("F", {1, 2, 3, 4});
  RecordFile file(this->runtime, this->path("F"));
  file.open(Access::read_write);
  file.close();
  EXPECT_EQ(this->runtime.pending_code(), 0);
  auto expect_103 = [&](const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(this->runtime.take_failure().code, kNotOpen);
  };
  file.read_record();
  expect_103("read record");
  file.write_record(1);
  expect_103("write record");
  EXPECT_FALSE(file.end_of_file());
  expect_103("end of file");
  file.close();
  expect_103("close");
  InputFile wad(this->runtime, this->path("F"));
  std::array<uint8_t, 4> bytes{};
  ReadOutcome read = wad.read_at(0, bytes);
  EXPECT_EQ(read.count, 0u);
  EXPECT_EQ(read.failure, (Failure{kNotOpen, Operation::read, this->path("F")}));
  EXPECT_EQ(this->runtime.pending_code(), 0);  // given back, not recorded
}

TYPED_TEST(FileLayer, DeletingAnOpenFileRemovesTheNameOnly) {
  this->backend.put("L", {1, 2, 3, 4});
  RecordFile file(this->runtime, this->path("L"));
  file.open(Access::read_write);
  file.remove();
  EXPECT_EQ(this->runtime.pending_code(), 0);
  EXPECT_EQ(this->backend.exists("L"), TypeParam::kDeletedNameStaysWhileOpen);
  EXPECT_EQ(file.read_record(), 0x04030201);  // still open
  EXPECT_EQ(this->runtime.pending_code(), 0);
  file.close();
  EXPECT_EQ(this->runtime.pending_code(), 0);
  EXPECT_FALSE(this->backend.exists("L"));
  file.remove();
  EXPECT_EQ(this->runtime.take_failure().code, ENOENT);
}

TYPED_TEST(FileLayer, SameFileByIdentityWhereBothExistAndByFolderAndNameWhereNeitherDoes) {
  this->backend.put("A", {1});
  this->backend.put("B", {1});
  this->backend.make_link("LINK", "A");
  this->backend.make_directory("DIR");
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"A", "A", true},
      {"A", "LINK", true},
      {"A", "B", false},
      {"A", "MISSING", false},
      {"MISSING", "A", false},
      {"MISSING", "MISSING", true},
      {"MISSING", "OTHER", false},
      {"DIR/MISSING", "MISSING", false},
  };
  const FileSystem& fs = this->backend.fs();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " and " << c.b);
    EXPECT_EQ(fs.same_file(this->path(c.a), this->path(c.b)), c.same);
  }
  // Other spellings of one name, in a real folder.
  if constexpr (std::is_same_v<TypeParam, OsBackend>) {
    EXPECT_TRUE(fs.same_file(this->path("DIR/../A"), this->path("A")));
    EXPECT_TRUE(fs.same_file(this->path("DIR/../MISSING"), this->path("./MISSING")));
  }
}

TYPED_TEST(FileLayer, AFailureStaysUntilTakenWhateverSucceedsAfterIt) {
  this->backend.put("F", {1, 2, 3, 4});
  RecordFile missing(this->runtime, this->path("MISSING"));
  RecordFile file(this->runtime, this->path("F"));
  missing.open(Access::read_write);
  file.open(Access::read_write);  // these succeed; the code stays
  EXPECT_EQ(file.read_record(), 0x04030201);
  EXPECT_EQ(this->runtime.pending_code(), ENOENT);
  EXPECT_EQ(this->runtime.take_failure().code, ENOENT);
  EXPECT_EQ(this->runtime.pending_code(), 0);
}

// What only the in-memory backend can do: a device error, and counting the
// handles that are open.
TEST(MemoryFileLayer, ADeviceErrorIsTheSystemsCode) {
  for (WriteMode mode : {WriteMode::direct, WriteMode::behind}) {
    MemoryFileSystem disk;
    MemoryConsole console;
    Runtime layer(disk, console);
    set_write_mode(layer, mode);
    disk.faults("OUT").write = EIO;
    RecordFile out(layer, "OUT");
    out.create();
    out.write_record(1);
    out.close();
    EXPECT_EQ(layer.pending_code(), EIO);
    EXPECT_TRUE(disk.contents("OUT").empty());
  }
}

TEST(MemoryFileLayer, FilesCloseWhenTheyGoOutOfScope) {
  MemoryFileSystem fs;
  MemoryConsole console;
  Runtime runtime(fs, console);
  {
    RecordFile file(runtime, "F");
    file.create();
    EXPECT_EQ(fs.open_handles(), 1u);
  }
  EXPECT_EQ(fs.open_handles(), 0u);
}

}  // namespace
}  // namespace keldrave
