// The wall list: the records of the two list files, every record once, in
// ascending name order (names compared as 8 unsigned bytes); on equal names
// the records of the second list come first, and records of one list keep
// their order. The list files are deleted afterwards.
#pragma once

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

void write_wall_list(Runtime& runtime, const WallListFiles& files);

}  // namespace keldrave
