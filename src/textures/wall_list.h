// "WALLLIST.DAT": the records of the two list files, every record once, in
// ascending name order (names compared as 8 unsigned bytes); on equal names
// the records of "TEXTURE2.DAT" come first, and records of one list keep
// their order. The list files are deleted afterwards.
#pragma once

#include <cstdint>

#include "io/runtime.h"

namespace keldrave {

inline constexpr uint16_t kWallListPart = 4;

void write_wall_list(Runtime& runtime);

}  // namespace keldrave
