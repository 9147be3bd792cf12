#include "textures/wall_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>

#include "testing/memory_console.h"
#include "testing/memory_file_system.h"
#include "testing/run_in_memory.h"
#include "testing/wad_builder.h"

namespace keldrave {
namespace {

// A list file of records with these names; bytes 8 and 9 of each record tell
// its list and its place there, so the output shows where each came from.
Bytes list_file(int list, const std::vector<std::string>& names) {
  Bytes bytes;
  for (size_t i = 0; i < names.size(); ++i) {
    put_name(bytes, names[i]);
    Bytes rest = {static_cast<uint8_t>(list), static_cast<uint8_t>(i), 0xEE, 0xEE, 1, 2, 3, 0};
    bytes.insert(bytes.end(), rest.begin(), rest.end());
  }
  return bytes;
}

const WallListFiles kFiles = {"TEXTURE1.DAT", "TEXTURE2.DAT", "WALLLIST.DAT"};

struct Merged {
  int status;
  std::string out;
  std::string order;  // "list:place" per output record
};

Merged merge(MemoryFileSystem& fs) {
  MemoryConsole console;
  Runtime runtime(fs, console);
  int status = run_phase(runtime, [&] { write_wall_list(runtime, kFiles); });
  Bytes wall_list = fs.contents("WALLLIST.DAT");
  std::string order;
  for (size_t k = 0; k + 16 <= wall_list.size(); k += 16) {
    if (!order.empty()) order += ' ';
    order += std::to_string(wall_list[k + 8]) + ":" + std::to_string(wall_list[k + 9]);
  }
  return {status, console.out, order};
}

TEST(MergeLists, EveryRecordOnceInNameOrder) {
  const std::string ff(8, '\xFF');
  struct Case {
    const char* what;
    std::vector<std::string> list1, list2;
    const char* order;
    const char* progress;
  } cases[] = {
      {"both empty", {}, {}, "", ""},
      {"second empty", {"B", "A"}, {}, "1:1 1:0", ".."},
      {"first empty", {}, {"B", "A"}, "2:1 2:0", "\xF9\xF9"},
      {"equal names across lists", {"X"}, {"X"}, "2:0 1:0", "\xF9."},
      {"equal names in one list", {"X", "X"}, {"X"}, "2:0 1:0 1:1", "\xF9.."},
      {"unsorted lists", {"M", "K"}, {"L"}, "1:1 2:0 1:0", ".\xF9."},
      {"eight 0xFF bytes", {ff, "A"}, {ff}, "1:1 2:0 1:0", ".\xF9."},
      {"bytes from 0x80 on", {"\xC1"}, {"A"}, "2:0 1:0", "\xF9."},
      {"zero bytes inside names",
       {std::string("A\0C", 3), "ABC"},
       {"AB", std::string("A\0B", 3)},
       "2:1 1:0 2:0 1:1",
       "\xF9.\xF9."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put("TEXTURE1.DAT", list_file(1, c.list1));
    fs.put("TEXTURE2.DAT", list_file(2, c.list2));
    Merged merged = merge(fs);
    EXPECT_EQ(merged.status, 0);
    EXPECT_EQ(merged.order, c.order);
    EXPECT_EQ(lines(merged.out),
              std::string("Sorting texture names.|") + c.progress + "|WALLLIST.DAT Done.|");
    EXPECT_EQ(fs.names(), std::vector<std::string>{"WALLLIST.DAT"});
  }
}

TEST(MergeLists, EqualNamesKeepTheSecondListFirstAndEachListsOrder) {
  // Dozens of equal names in both lists, among others: an unstable sort
  // would mix them up.
  std::vector<std::string> list1, list2;
  for (int i = 0; i < 48; ++i) {
    list1.emplace_back(i % 3 == 0 ? "B" : "SAME");
    list2.emplace_back(i % 4 == 0 ? "A" : "SAME");
  }
  MemoryFileSystem fs;
  fs.put("TEXTURE1.DAT", list_file(1, list1));
  fs.put("TEXTURE2.DAT", list_file(2, list2));
  Merged merged = merge(fs);
  std::string expected;
  for (const auto& [name, list, names] : {std::tuple{"A", 2, &list2}, std::tuple{"B", 1, &list1},
                                          std::tuple{"SAME", 2, &list2}, std::tuple{"SAME", 1, &list1}}) {
    for (size_t i = 0; i < names->size(); ++i) {
      if ((*names)[i] != name) continue;
      if (!expected.empty()) expected += ' ';
      expected += std::to_string(list) + ":" + std::to_string(i);
    }
  }
  EXPECT_EQ(merged.order, expected);
}

TEST(MergeLists, RecordsAreCopiedWhole) {
  MemoryFileSystem fs;
  Bytes list1 = list_file(1, {"B"});
  Bytes list2 = list_file(2, {"A"});
  fs.put("TEXTURE1.DAT", list1);
  fs.put("TEXTURE2.DAT", list2);
  merge(fs);
  Bytes both = list2;
  both.insert(both.end(), list1.begin(), list1.end());
  EXPECT_EQ(fs.contents("WALLLIST.DAT"), both);
}

TEST(MergeLists, FailuresStopAtTheNextCheck) {
  struct Case {
    const char* what = nullptr;
    size_t list1_bytes = 0;  // list 1 cut to this length
    std::optional<size_t> space;
    int remove_fault = 0;
    int read_fault = 0;
    int status = 0;
    const char* out = nullptr;
    size_t written = 0;
  } cases[] = {
      {"list file cut inside a record", 20, std::nullopt, 0, 0, kShortRecord,
       "Sorting texture names.|Runtime error 100 at 0004:0050.|", 0},
      {"list file that cannot be read", 32, std::nullopt, 0, EIO, EIO,
       "Sorting texture names.|Runtime error 005 at 0004:0050.|", 0},
      {"disk full", 32, 20, 0, 0, kShortWrite, "Sorting texture names.|..Runtime error 101 at 0004:0060.|",
       20},
      {"list file cannot be deleted", 32, std::nullopt, 13, 0, 13,
       "Sorting texture names.|..|WALLLIST.DAT Done.|Runtime error 013 at 0004:00A0.|", 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    Bytes list1 = list_file(1, {"A", "B"});
    list1.resize(c.list1_bytes);
    fs.put("TEXTURE1.DAT", list1);
    fs.put("TEXTURE2.DAT", {});
    if (c.space) fs.set_space_left(*c.space);
    fs.faults("TEXTURE1.DAT").remove = c.remove_fault;
    fs.faults("TEXTURE1.DAT").read = c.read_fault;
    Merged merged = merge(fs);
    EXPECT_EQ(merged.status, c.status);
    EXPECT_EQ(lines(merged.out), c.out);
    EXPECT_EQ(fs.contents("WALLLIST.DAT").size(), c.written);
  }
}

TEST(MergeLists, MissingListFileStopsBeforeTheWallListIsCreated) {
  MemoryFileSystem fs;
  fs.put("TEXTURE1.DAT", {});
  Merged merged = merge(fs);
  EXPECT_EQ(merged.status, 2);
  EXPECT_EQ(lines(merged.out), "Sorting texture names.|Runtime error 002 at 0004:0030.|");
  EXPECT_FALSE(fs.exists("WALLLIST.DAT"));
}

// --- Block by block: a pass over both lists for each block of records ---

// Lists whose names repeat in each list and across both, with bytes from
// 0x80 on, so that runs of equal names cross the boundaries of small blocks
// and chunks: in no order, or in name order, where later passes skip most
// chunks.
void put_lists(MemoryFileSystem& fs, bool in_name_order) {
  const std::string ff(8, '\xFF');
  const std::vector<std::string> pattern1 = {"B", "SAME", "\xC1", "SAME", "A", "SAME", ff};
  const std::vector<std::string> pattern2 = {"SAME", "A", "SAME", "\xC1", "SAME"};
  std::vector<std::string> list1, list2;
  for (size_t i = 0; i < 40; ++i) list1.push_back(pattern1[i % pattern1.size()]);
  for (size_t i = 0; i < 31; ++i) list2.push_back(pattern2[i % pattern2.size()]);
  if (in_name_order) {
    std::sort(list1.begin(), list1.end());
    std::sort(list2.begin(), list2.end());
  }
  fs.put("TEXTURE1.DAT", list_file(1, list1));
  fs.put("TEXTURE2.DAT", list_file(2, list2));
}
constexpr size_t kListed = 71;

struct Outcome {
  int status = 0;
  std::string out;
  std::map<std::string, Bytes> files;
  size_t looks = 0;  // at the keyboard
};

using Arrange = std::function<void(MemoryFileSystem&, MemoryConsole&)>;

Outcome merge_in_blocks(bool in_name_order, WallListSizes sizes, WriteMode mode, const Arrange& arrange) {
  MemoryFileSystem fs;
  MemoryConsole console;
  put_lists(fs, in_name_order);
  arrange(fs, console);
  Runtime runtime(fs, console);
  set_write_mode(runtime, mode);
  int status = run_phase(runtime, [&] { write_wall_list(runtime, kFiles, sizes); });
  return {status, console.out, fs.files(), console.looks};
}

// The outcomes must be the same in all a user sees.
void expect_alike(const Outcome& outcome, const Outcome& reference) {
  EXPECT_EQ(outcome.status, reference.status);
  EXPECT_EQ(lines(outcome.out), lines(reference.out));
  EXPECT_TRUE(outcome.files == reference.files) << "the files differ";
}

TEST(MergeInBlocks, EveryBlockSizeEndsAsOnePass) {
  struct Case {
    const char* what;
    Arrange arrange;
  } cases[] = {
      {"complete", [](MemoryFileSystem&, MemoryConsole&) {}},
      {"disk full at once", [](MemoryFileSystem& fs, MemoryConsole&) { fs.set_space_left(0); }},
      {"disk full inside the third record",
       [](MemoryFileSystem& fs, MemoryConsole&) { fs.set_space_left(40); }},
      {"disk full after three records", [](MemoryFileSystem& fs, MemoryConsole&) { fs.set_space_left(48); }},
      {"disk full before the last record",
       [](MemoryFileSystem& fs, MemoryConsole&) { fs.set_space_left(16 * kListed - 4); }},
      {"disk full, on a terminal",
       [](MemoryFileSystem& fs, MemoryConsole& console) {
         fs.set_space_left(500);
         console.terminal = true;
       }},
      {"write fails with a code",
       [](MemoryFileSystem& fs, MemoryConsole&) {
         fs.faults("WALLLIST.DAT").write = EIO;
         fs.faults("WALLLIST.DAT").write_from = 200;
       }},
      {"console full", [](MemoryFileSystem&, MemoryConsole& console) { console.space_left = 60; }},
      {"second list unreadable",
       [](MemoryFileSystem& fs, MemoryConsole&) {
         fs.faults("TEXTURE2.DAT").read = EIO;
         fs.faults("TEXTURE2.DAT").read_from = 100;
       }},
      {"first list cut inside its last record",
       [](MemoryFileSystem& fs, MemoryConsole&) {
         Bytes list1 = fs.contents("TEXTURE1.DAT");
         list1.resize(list1.size() - 6);
         fs.put("TEXTURE1.DAT", list1);
       }},
  };
  for (bool in_name_order : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (in_name_order ? ", lists in name order" : ""));
      Outcome one_pass = merge_in_blocks(in_name_order, {}, WriteMode::direct, c.arrange);
      for (size_t block : {size_t{1}, size_t{3}, size_t{4}, kListed - 1}) {
        for (size_t chunk : {1, 2, 5}) {
          for (WriteMode mode : {WriteMode::direct, WriteMode::behind}) {
            SCOPED_TRACE(testing::Message() << "blocks of " << block << ", chunks of " << chunk
                                            << (mode == WriteMode::direct ? ", directly" : ", behind"));
            expect_alike(merge_in_blocks(in_name_order, {block, chunk}, mode, c.arrange), one_pass);
          }
        }
      }
    }
  }
  EXPECT_EQ(merge_in_blocks(false, {}, WriteMode::behind, [](MemoryFileSystem&, MemoryConsole&) {})
                .files["WALLLIST.DAT"]
                .size(),
            16 * kListed);
}

TEST(MergeInBlocks, AnInterruptInAnyPassEndsAsOneCallPerRecord) {
  const WallListSizes sizes = {3, 2};
  const size_t looks =
      merge_in_blocks(false, sizes, WriteMode::direct, [](MemoryFileSystem&, MemoryConsole&) {}).looks;
  ASSERT_GT(looks, 10 * kListed);  // the passes read most of both lists
  for (size_t at = 1; at < looks; at += looks / 37) {
    for (bool full_disk : {false, true}) {
      SCOPED_TRACE(testing::Message() << "interrupt at look " << at << (full_disk ? ", full disk" : ""));
      Arrange arrange = [&](MemoryFileSystem& disk, MemoryConsole& console) {
        console.interrupt_after_looks = at;
        if (full_disk) disk.set_space_left(500);
      };
      Outcome direct = merge_in_blocks(false, sizes, WriteMode::direct, arrange);
      expect_alike(merge_in_blocks(false, sizes, WriteMode::behind, arrange), direct);
      if (!full_disk) {
        EXPECT_EQ(direct.status, kInterruptStatus);
      }
    }
  }
}

TEST(MergeInBlocks, PassesReadOnlyTheChunksTheirBlockNeeds) {
  // Lists of equal names, so in name order, as long as those of the
  // Freedoom WADs and longer: 1000 records in the second, 1500 in the first.
  struct Case {
    const char* what = nullptr;
    WallListSizes sizes;
    WriteMode mode = WriteMode::behind;
    size_t reads = 0;
  } cases[] = {
      {"one pass, one call per list", {}, WriteMode::behind, 2},
      // A call per 4-byte record. The first pass reads all 2500 records and
      // writes the second list's; the second pass reads and writes the
      // first list's.
      {"two passes", {1000, 100}, WriteMode::direct, size_t{4} * (2500 + 1500)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put("TEXTURE1.DAT", list_file(1, std::vector<std::string>(1500, "T")));
    fs.put("TEXTURE2.DAT", list_file(2, std::vector<std::string>(1000, "T")));
    MemoryConsole console;
    Runtime runtime(fs, console);
    set_write_mode(runtime, c.mode);
    EXPECT_EQ(run_phase(runtime, [&] { write_wall_list(runtime, kFiles, c.sizes); }), 0);
    EXPECT_EQ(fs.reads, c.reads);
  }
}

TEST(MergeInBlocks, AListThatFailsInALaterPassStopsAtTheNextCheck) {
  // In blocks of one record, the first pass writes "A"; the second reads
  // each list from its start, and the read of the first list fails there,
  // with "C" of the second list kept to be written.
  struct FailsInTheSecondPass : MemoryFileSystem {
    size_t starts = 0;
    IoResult read_at(int handle, int64_t pos, std::span<uint8_t> dst) override {
      if (pos == 0 && ++starts == 4) return {EIO, 0};
      return MemoryFileSystem::read_at(handle, pos, dst);
    }
  };
  for (WriteMode mode : {WriteMode::direct, WriteMode::behind}) {
    SCOPED_TRACE(mode == WriteMode::direct ? "directly" : "behind");
    FailsInTheSecondPass fs;
    fs.put("TEXTURE1.DAT", list_file(1, {"B", "D"}));
    fs.put("TEXTURE2.DAT", list_file(2, {"A", "C"}));
    MemoryConsole console;
    Runtime runtime(fs, console);
    set_write_mode(runtime, mode);
    EXPECT_EQ(run_phase(runtime, [&] { write_wall_list(runtime, kFiles, {1}); }), EIO);
    EXPECT_EQ(lines(console.out), "Sorting texture names.|\xF9Runtime error 005 at 0004:0050.|");
    EXPECT_EQ(fs.contents("WALLLIST.DAT"), list_file(2, {"A"}));
  }
}

}  // namespace
}  // namespace keldrave
