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
#include <functional>
#include <utility>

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

// Work between two looks for Ctrl-C, at most: well under a millisecond of
// the slowest work counted, and a look costs a few nanoseconds.
inline constexpr uint64_t kLookUnits = uint64_t{1} << 16;

class WorkLimit {
 public:
  // look, when given, is called at least once every kLookUnits units taken
  // (a stop it asks for, thrown, ends the work there), and at each look().
  explicit WorkLimit(uint64_t units, std::function<void()> look = {})
      : left_(units), look_(std::move(look)) {}
  // Takes the units, or, when fewer are left, takes none and is exhausted:
  // nothing is taken after, however little is asked.
  bool spend(uint64_t units) {
    if (exhausted_ || units > left_) {
      exhausted_ = true;
      return false;
    }
    left_ -= units;
    if (units >= until_look_) {
      look();
    } else {
      until_look_ -= units;
    }
    return true;
  }
  // A look for Ctrl-C now; the next is due kLookUnits units on.
  void look() {
    until_look_ = kLookUnits;
    if (look_) look_();
  }
  bool exhausted() const { return exhausted_; }
  uint64_t left() const { return left_; }

 private:
  uint64_t left_;
  bool exhausted_ = false;
  std::function<void()> look_;
  uint64_t until_look_ = kLookUnits;
};

}  // namespace keldrave
