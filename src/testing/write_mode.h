// The two ways record files write, for the tests that compare them: behind,
// as the program does, and directly, one call per record.
#pragma once

#include "io/runtime.h"

namespace keldrave {

enum class WriteMode { behind, direct };

inline void set_write_mode(Runtime& runtime, WriteMode mode) {
  if (mode == WriteMode::direct) runtime.write_each_record_directly();
}

}  // namespace keldrave
