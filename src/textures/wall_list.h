// The wall list: the records of the two list files, every record once, in
// ascending name order (names compared as 8 unsigned bytes); on equal names
// the records of the second list come first, and records of one list keep
// their order. The list files are deleted afterwards.
//
// Memory stays within a fixed bound whatever the lists claim: the wall list
// is written a block at a time. Each pass reads both lists from their start
// and keeps the first records in that order after the last one written, at
// most a block of them; an ordinary WAD takes a single pass. The first pass
// reads both lists whole, so that a list that cannot be read is reported
// before anything is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "io/runtime.h"

namespace keldrave {

inline constexpr uint16_t kWallListPart = 4;

struct WallListFiles {
  std::string list1;  // of TEXTURE1
  std::string list2;  // of TEXTURE2
  std::string wall_list;
};

// The most records a pass keeps (24 bytes each in memory: 48 MiB).
inline constexpr size_t kWallListBlock = size_t{1} << 21;

void write_wall_list(Runtime& runtime, const WallListFiles& files, size_t block_records = kWallListBlock);

}  // namespace keldrave
