#include "textures/wall_list.h"

#include <gtest/gtest.h>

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

struct Merged {
  int status;
  std::string out;
  std::string order;  // "list:place" per output record
};

Merged merge(MemoryFileSystem& fs) {
  MemoryConsole console;
  Runtime runtime(fs, console);
  int status = run_phase(runtime, [&] {
    write_wall_list(runtime, {"TEXTURE1.DAT", "TEXTURE2.DAT", "WALLLIST.DAT"});
  });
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

}  // namespace
}  // namespace keldrave
