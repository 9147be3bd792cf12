#include "textures/wall_list.h"

#include <algorithm>
#include <optional>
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

// A record of a list and its place in reading order: the second list's
// records first, then the first list's, each list in file order. The merge
// orders records by name, then by place, which on equal names puts the
// second list first and keeps each list's order.
struct Listed {
  WallRecord record;
  uint64_t place = 0;
};
static_assert(sizeof(Listed) == 24, "the size kWallListBlock is reckoned with");

// The name's 8 bytes as one big-endian number, which orders as the bytes
// do, compared as unsigned values.
uint64_t name_key(const LumpName& name) {
  uint64_t key = 0;
  for (uint8_t byte : name.bytes) key = key << 8 | byte;
  return key;
}

bool before(const Listed& a, const Listed& b) {
  uint64_t key_a = name_key(a.record.name);
  uint64_t key_b = name_key(b.record.name);
  return key_a != key_b ? key_a < key_b : a.place < b.place;
}

// The next block of the wall list: of the records offered, the first in
// wall-list order after those already written, at most `capacity` of them.
class Block {
 public:
  Block(size_t capacity, uint64_t records) : capacity_(std::max<size_t>(capacity, 1)) {
    // Room for all of them at once: growing by doubling would hold the old
    // room and the new together.
    heap_.reserve(static_cast<size_t>(std::min<uint64_t>(capacity_, records)));
  }

  void offer(const Listed& listed) {
    if (last_ && !before(*last_, listed)) return;  // written already
    if (heap_.size() < capacity_) {
      heap_.push_back(listed);
      std::push_heap(heap_.begin(), heap_.end(), before);
    } else if (before(listed, heap_.front())) {
      std::pop_heap(heap_.begin(), heap_.end(), before);
      heap_.back() = listed;
      std::push_heap(heap_.begin(), heap_.end(), before);
    }
  }
  // The records kept, in order. The next pass starts after the last of them.
  const std::vector<Listed>& sorted() {
    std::sort_heap(heap_.begin(), heap_.end(), before);
    if (!heap_.empty()) last_ = heap_.back();
    return heap_;
  }
  void clear() { heap_.clear(); }

 private:
  size_t capacity_;
  std::vector<Listed> heap_;    // a heap, the latest record on top, until sorted
  std::optional<Listed> last_;  // the last record written
};

// How many records a list file holds; a short one at its end counts.
uint64_t records_in(const RecordFile& list) {
  return static_cast<uint64_t>(std::max<int64_t>(list.size(), 0) + int64_t{WallRecord::kBytes} - 1) /
         WallRecord::kBytes;
}

// Offers the records of a list file from its position to its end, or to its
// first failure, which stays pending for the next check of the merge. The
// first gets the place `first`; gives the place after the last.
uint64_t read_list(Runtime& runtime, RecordFile& list, uint64_t first, Block& block) {
  uint64_t place = first;
  while (runtime.failure() == 0 && !list.end_of_file()) block.offer({read_wall_record(list), place++});
  return place;
}

}  // namespace

void write_wall_list(Runtime& runtime, const WallListFiles& files, size_t block_records) {
  runtime.check(kSortingLine, runtime.writeln("Sorting texture names."));
  RecordFile list1(runtime, files.list1);
  RecordFile list2(runtime, files.list2);
  RecordFile wall_list(runtime, files.wall_list);
  runtime.check(kOpenList1, list1.open(Access::read_write));
  runtime.check(kOpenList2, list2.open(Access::read_write));
  runtime.check(kCreateWallList, wall_list.create());

  // The first pass reads both lists whole, the second first, so that a list
  // that cannot be read is reported, at the first check, before anything is
  // written. Each pass after it reads them again for the next block.
  Block block(block_records, records_in(list1) + records_in(list2));
  const uint64_t listed2 = read_list(runtime, list2, 0, block);
  const uint64_t listed = read_list(runtime, list1, listed2, block);
  for (uint64_t written = 0;;) {
    const std::vector<Listed>& records = block.sorted();
    for (const Listed& next : records) {
      runtime.check(kProgress, runtime.write(next.place < listed2 ? "\xF9" : "."));
      runtime.check(kWallRecord, write_wall_record(wall_list, next.record));
    }
    written += records.size();
    if (records.empty() || written >= listed) break;
    block.clear();
    list2.rewind().left_pending();
    read_list(runtime, list2, 0, block);
    list1.rewind().left_pending();
    read_list(runtime, list1, listed2, block);
  }
  runtime.check(kProgressEnd, runtime.writeln());
  runtime.check(kCloseWallList, wall_list.close());
  runtime.check(kWallListDone, runtime.writeln(files.wall_list + " Done."));
  // The list files go while still open, as they always have; they close when
  // they go out of scope, where a failure of the close reports nothing.
  runtime.check(kDeleteList1, list1.remove());
  runtime.check(kDeleteList2, list2.remove());
}

}  // namespace keldrave
