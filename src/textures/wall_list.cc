#include "textures/wall_list.h"

#include <algorithm>
#include <compare>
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

// Where a record goes in the wall list: by name, its 8 bytes read as one
// big-endian number, which orders as the bytes do compared as unsigned
// values; then by its order of reading (its number from 0), the second
// list's records first, then the first list's, each list in file order. On equal names
// that puts the second list first and keeps each list's order.
struct Key {
  uint64_t name = 0;
  uint64_t order = 0;
  // Written out: clang-tidy takes a defaulted one's comparisons with 0 for
  // null pointers.
  friend std::strong_ordering operator<=>(const Key& a, const Key& b) {
    return a.name != b.name ? a.name <=> b.name : a.order <=> b.order;
  }
};

struct Listed {
  WallRecord record;
  uint64_t order = 0;

  Key key() const {
    uint64_t name = 0;
    for (uint8_t byte : record.name.bytes) name = name << 8 | byte;
    return {name, order};
  }
};
static_assert(sizeof(Listed) == 24, "the block size is reckoned with 24 bytes per record");

bool before(const Listed& a, const Listed& b) { return a.key() < b.key(); }

// What the first pass learns of a run of records of a list: the first and
// the last key among them in wall-list order.
struct Chunk {
  Key first;
  Key last;
};

// The next block of the wall list: the records after the last one written
// and before a bound, which is none at first, in room for twice `capacity`
// records. When the room is full, the first `capacity` of them stay and the
// first of the others becomes the bound. So the block holds at least
// `capacity` records, or all that are left, and is written whole.
class Block {
 public:
  Block(size_t capacity, uint64_t records) : capacity_(std::max<size_t>(capacity, 1)) {
    // Room for all of them at once: growing by doubling would hold the old
    // room and the new together.
    kept_.reserve(static_cast<size_t>(std::min<uint64_t>(2 * uint64_t{capacity_}, records)));
  }

  void offer(const Listed& listed) {
    Key key = listed.key();
    if ((last_ && key <= *last_) || (bound_ && key >= *bound_)) return;
    kept_.push_back(listed);
    if (kept_.size() == 2 * capacity_) keep_first();
  }
  // Whether none of these records can be in the block: all are written
  // already, or all come at or after the bound.
  bool leaves_out(const Chunk& chunk) const {
    return (last_ && chunk.last <= *last_) || (bound_ && chunk.first >= *bound_);
  }
  // The records kept, in order. The next pass starts after the last of them.
  const std::vector<Listed>& sorted() {
    std::sort(kept_.begin(), kept_.end(), before);
    if (!kept_.empty()) last_ = kept_.back().key();
    return kept_;
  }
  void clear() {
    kept_.clear();
    bound_.reset();
  }

 private:
  // Keeps the first `capacity_` records in wall-list order; the first of
  // the others is the bound.
  void keep_first() {
    auto end = kept_.begin() + static_cast<std::ptrdiff_t>(capacity_);
    std::nth_element(kept_.begin(), end, kept_.end(), before);
    bound_ = end->key();
    kept_.erase(end, kept_.end());
  }

  size_t capacity_;
  std::vector<Listed> kept_;
  std::optional<Key> last_;   // of the last record written
  std::optional<Key> bound_;  // of the first record left out of the block
};

// How many records a list file holds; a short one at its end counts.
uint64_t records_in(const RecordFile& file) {
  return static_cast<uint64_t>(std::max<int64_t>(file.size(), 0) + int64_t{WallRecord::kBytes} - 1) /
         WallRecord::kBytes;
}

// A list file read pass after pass. The first pass reads it whole and sums
// up each chunk of its records; later passes read only the chunks that may
// hold records of the block they gather.
class List {
 public:
  // The first record gets the order `first`.
  List(RecordFile& file, uint64_t first, size_t chunk_records)
      : file_(file),
        first_(first),
        // At most kMaxChunks chunks, whatever the file's length.
        chunk_records_(
            std::max<uint64_t>({chunk_records, 1, (records_in(file) + kMaxChunks - 1) / kMaxChunks})) {}

  // Offers each record from the start to the end, or to the first failure,
  // which stays pending for the next check of the merge. Gives the order
  // after the last.
  uint64_t first_pass(Runtime& runtime, Block& block) {
    uint64_t order = first_;
    while (runtime.pending_code() == 0 && !file_.end_of_file()) {
      Listed listed{read_wall_record(file_), order++};
      Key key = listed.key();
      if (listed.order - first_ == chunk_records_ * chunks_.size()) {
        chunks_.push_back({key, key});
      } else {
        chunks_.back().first = std::min(chunks_.back().first, key);
        chunks_.back().last = std::max(chunks_.back().last, key);
      }
      block.offer(listed);
    }
    return order;
  }

  // Offers the records of each chunk that the block does not leave out.
  void next_pass(Runtime& runtime, Block& block) {
    bool in_place = false;  // the file's position is at the chunk's start
    for (size_t c = 0; c < chunks_.size() && runtime.pending_code() == 0; ++c) {
      if (block.leaves_out(chunks_[c])) {
        in_place = false;
        continue;
      }
      uint64_t order = first_ + c * chunk_records_;
      if (!in_place) file_.seek(static_cast<int64_t>(c * chunk_records_ * WallRecord::kBytes)).left_pending();
      for (uint64_t k = 0; k < chunk_records_ && runtime.pending_code() == 0 && !file_.end_of_file(); ++k) {
        block.offer({read_wall_record(file_), order++});
      }
      in_place = true;
    }
  }

 private:
  static constexpr uint64_t kMaxChunks = 16384;

  RecordFile& file_;
  uint64_t first_;
  uint64_t chunk_records_;
  std::vector<Chunk> chunks_;
};

}  // namespace

void write_wall_list(Runtime& runtime, const WallListFiles& files, WallListSizes sizes) {
  runtime.check(kSortingLine, runtime.writeln("Sorting texture names."));
  RecordFile list1(runtime, files.list1);
  RecordFile list2(runtime, files.list2);
  RecordFile wall_list(runtime, files.wall_list);
  // Read-write, though the merge only reads them: the create of
  // WALLLIST.DAT below refuses a file held read-only (kFileInUse), so a
  // WALLLIST.DAT that is a second name of a list (a hard link) would be
  // refused, where the run has always cut it and then found the list ending
  // inside a record (the end-to-end test of a second name).
  runtime.check(kOpenList1, list1.open(Access::read_write));
  runtime.check(kOpenList2, list2.open(Access::read_write));
  runtime.check(kCreateWallList, wall_list.create());

  // The first pass reads both lists whole, the second first, so that a list
  // that cannot be read is reported, at the first check, before anything is
  // written. Each pass after it reads them again for the next block.
  Block block(sizes.block, records_in(list1) + records_in(list2));
  List second(list2, 0, sizes.chunk);
  const uint64_t listed2 = second.first_pass(runtime, block);
  List first(list1, listed2, sizes.chunk);
  const uint64_t listed = first.first_pass(runtime, block);
  for (uint64_t written = 0;;) {
    const std::vector<Listed>& records = block.sorted();
    for (const Listed& next : records) {
      runtime.check(kProgress, runtime.write(next.order < listed2 ? "\xF9" : "."));
      runtime.check(kWallRecord, write_wall_record(wall_list, next.record));
    }
    written += records.size();
    if (records.empty() || written >= listed) break;
    block.clear();
    second.next_pass(runtime, block);
    first.next_pass(runtime, block);
  }
  wall_list.written_whole();
  runtime.check(kProgressEnd, runtime.writeln());
  runtime.check(kCloseWallList, wall_list.close());
  runtime.check(kWallListDone, runtime.writeln("WALLLIST.DAT Done."));
  // The list files go while still open, as they always have; they close when
  // they go out of scope, where a failure of the close reports nothing.
  runtime.check(kDeleteList1, list1.remove());
  runtime.check(kDeleteList2, list2.remove());
}

std::span<const NamedPlace> wall_list_places() { return kNamedPlaces; }

}  // namespace keldrave
