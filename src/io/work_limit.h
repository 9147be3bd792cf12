// How much work a part may still do, so that no input, however it is made,
// keeps the run from ending soon.
//
// Work is one measure for every part that counts it (the game's checks, the
// page, the PNG files and the listing), in the units below, each taken where
// its cost is paid: the bytes read, looked at and written, and the entries
// of the tables gone through, the same again for an entry whose definition
// is another's.
#pragma once

#include <cstdint>

namespace keldrave {

// A byte read of a WAD.
inline constexpr uint64_t kReadByteUnits = 4;
// A byte of a patch lump read again: the system has it at hand.
inline constexpr uint64_t kReadAgainByteUnits = 1;
// A byte written: of the page, of the listing, of a PNG file.
inline constexpr uint64_t kWrittenByteUnits = 4;
// A file made and closed: what a block of 4,096 bytes written costs.
inline constexpr uint64_t kFileUnits = 4096 * kWrittenByteUnits;
// A patch entry of a definition looked up, whether its lump is found or not.
inline constexpr uint64_t kPatchEntryUnits = 1;

class WorkLimit {
 public:
  explicit WorkLimit(uint64_t units) : left_(units) {}
  // Takes the units, or, when fewer are left, takes none and is exhausted:
  // nothing is taken after, however little is asked.
  bool spend(uint64_t units) {
    if (exhausted_ || units > left_) {
      exhausted_ = true;
      return false;
    }
    left_ -= units;
    return true;
  }
  bool exhausted() const { return exhausted_; }
  uint64_t left() const { return left_; }

 private:
  uint64_t left_;
  bool exhausted_ = false;
};

}  // namespace keldrave
