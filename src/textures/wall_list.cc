#include "textures/wall_list.h"

#include <algorithm>
#include <vector>

#include "io/record_file.h"
#include "textures/wall_record.h"

namespace keldrave {
namespace {

#define KELDRAVE_WALL_LIST_PLACES(X) \
  X(kSortingLine, 0x10)              \
  X(kOpenList1, 0x20)                \
  X(kOpenList2, 0x30)                \
  X(kCreateWallList, 0x40)           \
  X(kProgress, 0x50)                 \
  X(kWallRecord, 0x60)               \
  X(kProgressEnd, 0x70)              \
  X(kCloseWallList, 0x80)            \
  X(kWallListDone, 0x90)             \
  X(kDeleteList1, 0xA0)              \
  X(kDeleteList2, 0xB0)
KELDRAVE_DEFINE_PLACES(kWallListPart, KELDRAVE_WALL_LIST_PLACES);

struct Listed {
  WallRecord record;
  bool from_texture2;
};

// Reads a list file from its start to its end, or to its first failure, which
// stays pending for the first check of the merge.
void read_list(Runtime& runtime, RecordFile& list, bool from_texture2, std::vector<Listed>& records) {
  while (runtime.failure() == 0 && !list.end_of_file()) {
    records.push_back({read_wall_record(list), from_texture2});
  }
}

}  // namespace

void write_wall_list(Runtime& runtime, const WallListFiles& files) {
  runtime.check(kSortingLine, runtime.writeln("Sorting texture names."));
  RecordFile list1(runtime, files.list1);
  RecordFile list2(runtime, files.list2);
  RecordFile wall_list(runtime, files.wall_list);
  runtime.check(kOpenList1, list1.open(Access::read_write));
  runtime.check(kOpenList2, list2.open(Access::read_write));
  runtime.check(kCreateWallList, wall_list.create());

  // The second list goes first, so that a stable sort by name alone puts its
  // records before those of the first list wherever names are equal.
  std::vector<Listed> records;
  read_list(runtime, list2, true, records);
  read_list(runtime, list1, false, records);
  std::stable_sort(records.begin(), records.end(),
                   [](const Listed& a, const Listed& b) { return a.record.name < b.record.name; });

  for (const Listed& listed : records) {
    runtime.check(kProgress, runtime.write(listed.from_texture2 ? "\xF9" : "."));
    runtime.check(kWallRecord, write_wall_record(wall_list, listed.record));
  }
  runtime.check(kProgressEnd, runtime.writeln());
  runtime.check(kCloseWallList, wall_list.close());
  runtime.check(kWallListDone, runtime.writeln("WALLLIST.DAT Done."));
  // The list files go while still open, as they always have; they close when
  // they go out of scope, where a failure of the close reports nothing.
  runtime.check(kDeleteList1, list1.remove());
  runtime.check(kDeleteList2, list2.remove());
}

}  // namespace keldrave
