// A WAD's maps found as the run finds them, and the first read as the run
// reads it, on the in-memory file system: for the tests of a map's data and
// of what its sides draw.
#pragma once

#include <cstdint>
#include <vector>

#include "testing/bytes.h"
#include "wad/map_data.h"
#include "wad/map_lumps.h"

namespace keldrave {

struct FirstMap {
  std::vector<FoundMap> maps;
  MapData data;  // of the first map, none when there is none
};

// With this much work, the sides' numbers read as the 1994 game reads them
// when signed_sides, the vertexes too when with_vertexes.
FirstMap read_first_map(const Bytes& wad_bytes, uint64_t work_units = uint64_t{1} << 30,
                        bool signed_sides = false, bool with_vertexes = false);

}  // namespace keldrave
