// What a Doom-format map says of its walls and floors, read from its lumps:
// LINEDEFS (14 bytes a line: two vertices, flags, special, tag, the front
// and back side), SIDEDEFS (30 bytes a side: two offsets, the upper, lower
// and middle texture names, the sector) and SECTORS (26 bytes a sector: two
// heights, the floor and ceiling flat names, light, special, tag). The game
// takes as many whole records as each lump holds, and so does this.
//
// Bad data never stops the run: what does not fit is a fault of the map,
// said with it, and the rest is read as the game reads it. The bytes read
// are work (io/work_limit.h): once the work is used up, the map is not read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "io/work_limit.h"
#include "wad/lump_name.h"
#include "wad/map_lumps.h"
#include "wad/wad_reader.h"

namespace keldrave {

inline constexpr size_t kLineBytes = 14;
inline constexpr size_t kSideBytes = 30;
inline constexpr size_t kSectorBytes = 26;
inline constexpr size_t kVertexBytes = 4;
// A line's side number that means "none".
inline constexpr uint16_t kNoSide = 0xFFFF;
// The first side number that is negative as a signed 16-bit number.
inline constexpr uint16_t kFirstNegativeSide = 0x8000;

struct MapLine {
  uint16_t special = 0;
  uint16_t front = kNoSide;
  uint16_t back = kNoSide;
  // How the walls are drawn: the ends' vertex numbers and the flags.
  uint16_t from = 0;
  uint16_t to = 0;
  uint16_t flags = 0;
};

// A map vertex, in map units.
struct MapVertex {
  int16_t x = 0;
  int16_t y = 0;
};

struct MapSide {
  LumpName upper;
  LumpName lower;
  LumpName middle;
  uint16_t sector = 0;
  int16_t x_offset = 0;  // the texture's first column and row
  int16_t y_offset = 0;
};

struct MapSector {
  LumpName floor;
  LumpName ceiling;
  int16_t floor_height = 0;  // as the map loads, before anything moves
  int16_t ceiling_height = 0;
};

// A fault of a map's data, of one kind: the records it is found in (at most
// kFaultNumbers of them) and how many in all.
struct MapFault {
  enum class Kind {
    not_whole,            // a lump's size is not a whole number of records
    outside_file,         // a lump's bytes are not all in its file
    side_out_of_range,    // a line's side number is not one of the map's sides
    side_negative,        // a line's side number over 32767, which the 1994 game reads as negative
    sector_out_of_range,  // a side's sector number is not one of the map's sectors
    no_front_side,        // a line with no front side, which every line needs
    vertex_out_of_range,  // a line's vertex number is not one of the map's vertexes (read with them only)
    out_of_work,          // the work ran out before the map was read
  };
  Kind kind = Kind::not_whole;
  std::string lump;             // the lump it is in
  std::vector<size_t> numbers;  // of the records, from 0; of not_whole, the lump's size
  size_t count = 0;
};
inline constexpr size_t kFaultNumbers = 8;

// Where a side's fields lie in its record.
inline constexpr size_t kSideUpperAt = 4;
inline constexpr size_t kSideLowerAt = 12;
inline constexpr size_t kSideMiddleAt = 20;
inline constexpr size_t kSideSectorAt = 28;

struct MapData {
  MapData() = default;
  MapData(MapData&&) = default;
  MapData& operator=(MapData&&) = default;
  // A copy's side_bytes would still show the original's buffer.
  MapData(const MapData&) = delete;
  MapData& operator=(const MapData&) = delete;
  ~MapData() = default;

  std::vector<MapLine> lines;
  // SIDEDEFS's whole records as stored, in side_buffer: a map has ten times
  // more sides than sectors, and they are gone through once.
  std::span<const uint8_t> side_bytes;
  std::vector<MapSector> sectors;
  std::vector<MapVertex> vertexes;  // read only when asked
  std::vector<MapFault> faults;
  // The buffers lumps are read into, kept from map to map: each only grows,
  // so that a read never clears bytes it is about to fill.
  std::vector<uint8_t> side_buffer;
  std::vector<uint8_t> read_buffer;
  // The 1994 game's reading of a line's side numbers, set before the read:
  // as signed, so that one over 32767 lies before the first side. Boom
  // reads them unsigned.
  bool signed_sides = false;

  size_t side_count() const { return side_bytes.size() / kSideBytes; }
  // Whether a line's side number is one of the map's sides as the game reads it.
  bool has_side(uint16_t side) const {
    return side < side_count() && !(signed_sides && side >= kFirstNegativeSide);
  }
  // The record of side i, and the side decoded.
  std::span<const uint8_t, kSideBytes> side_record(size_t i) const {
    return side_bytes.subspan(i * kSideBytes).first<kSideBytes>();
  }
  MapSide side(size_t i) const;
};

// The map's lines, sides and sectors, from the file whose reader this is,
// into data (its buffers reused from an earlier map's); its vertexes too
// when with_vertexes.
void read_doom_map(WadReader& wad, const FoundMap& map, WorkLimit& work, MapData& data,
                   bool with_vertexes = false);
inline MapData read_doom_map(WadReader& wad, const FoundMap& map, WorkLimit& work,
                             bool with_vertexes = false) {
  MapData data;
  read_doom_map(wad, map, work, data, with_vertexes);
  return data;
}

// Numbers as the words of a fault or a stop list them: "4, 7", or the first
// kFaultNumbers and "and 12 more" after them; count is how many there are in
// all.
std::string listed_numbers(const std::vector<size_t>& numbers, size_t count);

// A fault in words: "SIDEDEFS holds 100 bytes, not a whole number of
// 30-byte records: the game reads 3", "line 4, 7 (2 in all) names a side
// that the map does not have (it has 3)".
std::string fault_words(const MapFault& fault, const MapData& map);

}  // namespace keldrave
