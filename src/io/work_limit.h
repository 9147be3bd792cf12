// How much work a part may still do, in units it counts itself, so that no
// input, however it is made, keeps the run from ending soon.
#pragma once

#include <cstdint>

namespace keldrave {

class WorkLimit {
 public:
  explicit WorkLimit(uint64_t units) : left_(units) {}
  // Takes the units, or, when fewer are left, takes none and is exhausted.
  bool spend(uint64_t units) {
    if (exhausted_ || units > left_) {
      exhausted_ = true;
      return false;
    }
    left_ -= units;
    return true;
  }
  bool exhausted() const { return exhausted_; }

 private:
  uint64_t left_;
  bool exhausted_ = false;
};

}  // namespace keldrave
