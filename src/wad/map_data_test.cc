/*
 * Builds small WADs in memory, reads their first map and compares both the decoded records and the
 * exact words of the faults. The cases start from two_rooms, a map without faults, and change it
 * in one respect, so that the words expected come from that change alone. Some add whole lists
 * through add_map; others lay out the lumps one by one, to give a lump a wrong size or place. The
 * last test checks listed_numbers by itself.
 */
#include "wad/map_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/first_map.h"
#include "testing/wad_builder.h"

namespace keldrave {
namespace {

// The maps of a WAD, the first read, and the faults of its data in words.
struct Read {
  std::vector<FoundMap> maps;
  MapData data;  // of the first map
  std::vector<std::string> faults;
};

// The default of 2^30 work units is ample for these maps, so only the test that passes a small
// number runs out of work.
Read read_first(const Bytes& wad_bytes, uint64_t work_units = uint64_t{1} << 30, bool signed_sides = false,
                bool with_vertexes = false) {
  FirstMap first = read_first_map(wad_bytes, work_units, signed_sides, with_vertexes);
  Read read{std::move(first.maps), std::move(first.data), {}};
  // The words are made from read.data, as first.data has been moved from by now and its counts can
  // no longer be relied on.
  for (const MapFault& fault : read.data.faults) read.faults.push_back(fault_words(fault, read.data));
  return read;
}

MapDef two_rooms() {
  MapDef map;
  map.name = "E1M1";
  map.lines = {{0, 0xFFFF, 0}, {1, 2, 242}};
  // The names are given as upper, middle, lower, while the stored record has the lower one before
  // the middle. The checks on BIGDOOR2, STEP6 and STARTAN3 would catch the two being swapped.
  map.sides = {{"-", "STARTAN3", "-", 0}, {"BIGDOOR2", "-", "STEP6", 0}, {"-", "-", "-", 1}};
  map.sectors = {{"FLOOR4_8", "CEIL3_5"}, {"NUKAGE1", "F_SKY1"}};
  return map;
}

TEST(ReadDoomMap, ReadsLinesSidesAndSectorsAsStored) {
  WadBuilder wad;
  // A lump ahead of the map, so that its marker is not the first lump of the WAD.
  wad.marker("PLAYPAL");
  add_map(wad, two_rooms());
  const Read read = read_first(wad.build());
  ASSERT_EQ(read.maps.size(), 1u);
  const MapData& data = read.data;
  ASSERT_EQ(data.lines.size(), 2u);
  EXPECT_EQ(data.lines[1].special, 242);
  EXPECT_EQ(data.lines[1].front, 1);
  EXPECT_EQ(data.lines[1].back, 2);
  EXPECT_EQ(data.lines[0].back, kNoSide);
  ASSERT_EQ(data.side_count(), 3u);
  EXPECT_EQ(data.side(0).middle, LumpName::of("STARTAN3"));
  EXPECT_EQ(data.side(1).upper, LumpName::of("BIGDOOR2"));
  EXPECT_EQ(data.side(1).lower, LumpName::of("STEP6"));
  EXPECT_EQ(data.side(2).sector, 1);
  ASSERT_EQ(data.sectors.size(), 2u);
  EXPECT_EQ(data.sectors[1].floor, LumpName::of("NUKAGE1"));
  EXPECT_EQ(data.sectors[1].ceiling, LumpName::of("F_SKY1"));
  EXPECT_TRUE(read.faults.empty());
}

// Each fault beside the clean map above: what it says, and what is read.
TEST(ReadDoomMap, BadDataIsSaidAndTheRestReadAsTheGameReadsIt) {
  {
    SCOPED_TRACE("a SIDEDEFS count that does not fit");
    MapDef map = two_rooms();
    Bytes sides = sidedefs_lump(map.sides);
    sides.resize(sides.size() - 5);
    WadBuilder wad;
    wad.marker("E1M1").marker("THINGS").lump("LINEDEFS", linedefs_lump(map.lines)).lump("SIDEDEFS", sides);
    // These lumps only have to stand in their places for the map to be found: their bytes are not
    // read, VERTEXES included, as with_vertexes is false.
    wad.marker("VERTEXES").marker("SEGS").marker("SSECTORS").marker("NODES");
    wad.lump("SECTORS", sectors_lump(map.sectors));
    const Read read = read_first(wad.build());
    EXPECT_EQ(read.data.side_count(), 2u);
    EXPECT_EQ(read.faults,
              (std::vector<std::string>{
                  "SIDEDEFS holds 85 bytes, not a whole number of 30-byte records: the game reads 2",
                  "line 1 names a side that the map does not have (it has 2)"}));
  }
  {
    SCOPED_TRACE("side and sector numbers out of range");
    MapDef map = two_rooms();
    map.lines.push_back({70, 0xFFFF, 0});
    // Sides 3 to 12 name sectors 2 to 11, and the map has only 0 and 1. That makes ten faulty
    // sides: eight are listed and two counted as more.
    for (int i = 0; i < 10; ++i) map.sides.push_back({"-", "-", "-", static_cast<uint16_t>(2 + i)});
    WadBuilder wad;
    add_map(wad, map);
    const Read read = read_first(wad.build());
    EXPECT_EQ(read.data.side_count(), 13u);
    EXPECT_EQ(
        read.faults,
        (std::vector<std::string>{
            "line 2 names a side that the map does not have (it has 13)",
            "sides 3, 4, 5, 6, 7, 8, 9, 10 and 2 more name a sector that the map does not have (it has 2)"}));
  }
  {
    SCOPED_TRACE("side numbers over 32767: negative to the 1994 game, one of the map's to Boom");
    MapDef map = two_rooms();
    // The sides run from 0 to 32769, so both numbers used below name sides that exist, and only
    // their reading as signed makes them faults.
    map.sides.resize(32770, {"-", "-", "-", 0});
    map.lines.push_back({32768, 0xFFFF, 0});
    // The high number is the back side here and the front side in the line before, so both fields
    // are checked, and the two lines join in one fault.
    map.lines.push_back({0, 32769, 0});
    WadBuilder wad;
    add_map(wad, map);
    for (const bool signed_sides : {false, true}) {
      const Read read = read_first(wad.build(), uint64_t{1} << 30, signed_sides);
      EXPECT_EQ(read.data.has_side(32768), !signed_sides);
      // 32767 is the highest side number that can be named under both readings.
      EXPECT_TRUE(read.data.has_side(32767));
      EXPECT_EQ(read.faults, signed_sides
                                 ? std::vector<std::string>{"lines 2, 3 name a side numbered over 32767, "
                                                            "which the game reads as a negative number: a "
                                                            "side before the map's first"}
                                 : std::vector<std::string>{});
    }
  }
  {
    SCOPED_TRACE("a line of no front side, and vertex numbers out of range (read with the vertexes)");
    MapDef map = two_rooms();
    map.vertexes = {{0, 0}, {64, 0}};
    map.lines.push_back({.front = 0xFFFF, .back = 0, .from = 0, .to = 1});
    // One past the last vertex, the smallest number that is out of range; the next line tries the
    // largest, in the other field.
    map.lines.push_back({.front = 0, .from = 0, .to = static_cast<uint16_t>(map.vertexes.size())});
    map.lines.push_back({.front = 0, .from = 0xFFFF, .to = 0});
    WadBuilder wad;
    add_map(wad, map);
    const Read without = read_first(wad.build());
    EXPECT_EQ(without.faults, (std::vector<std::string>{"line 2 has no front side, which every line needs"}));
    const Read with = read_first(wad.build(), uint64_t{1} << 30, false, true);
    EXPECT_EQ(with.faults,
              (std::vector<std::string>{"line 2 has no front side, which every line needs",
                                        "lines 3, 4 name a vertex that the map does not have (it has 2)"}));
  }
  {
    SCOPED_TRACE("SECTORS past the end of the file");
    MapDef map = two_rooms();
    WadBuilder wad;
    wad.marker("E1M1").marker("THINGS").lump("LINEDEFS", linedefs_lump(map.lines));
    wad.lump("SIDEDEFS", sidedefs_lump(map.sides));
    wad.marker("VERTEXES").marker("SEGS").marker("SSECTORS").marker("NODES");
    // 52 bytes are two whole sector records, so only the place is wrong. With no sectors read,
    // each side's sector number is out of range too, even 0.
    wad.entry("SECTORS", 100000, 52);
    const Read read = read_first(wad.build());
    EXPECT_TRUE(read.data.sectors.empty());
    EXPECT_EQ(read.faults, (std::vector<std::string>{
                               "SECTORS is not all in its file: the game cannot read it",
                               "sides 0, 1, 2 name a sector that the map does not have (it has 0)"}));
  }
  {
    SCOPED_TRACE("SECTORS claiming more bytes than the file holds: not charged as work");
    MapDef map = two_rooms();
    WadBuilder wad;
    wad.marker("E1M1").marker("THINGS").lump("LINEDEFS", linedefs_lump(map.lines));
    wad.lump("SIDEDEFS", sidedefs_lump(map.sides));
    wad.marker("VERTEXES").marker("SEGS").marker("SSECTORS").marker("NODES");
    // The lump starts inside the file, and only its size runs past the end. Charged at a unit a
    // byte or more, 0x7fffffff bytes would use up the 2^30 units, and the sides expected below
    // would be dropped with the rest.
    wad.entry("SECTORS", 12, 0x7fffffff);
    const Read read = read_first(wad.build());
    EXPECT_EQ(read.data.side_count(), 3u);
    EXPECT_EQ(read.faults, (std::vector<std::string>{
                               "SECTORS is not all in its file: the game cannot read it",
                               "sides 0, 1, 2 name a sector that the map does not have (it has 0)"}));
  }
  {
    SCOPED_TRACE("the work used up");
    WadBuilder wad;
    add_map(wad, two_rooms());
    // Lines, sides and sectors take 28, 90 and 52 bytes, which 100 units cannot pay for at a unit
    // a byte or more. Whatever was read before that is dropped, so no sides are left.
    const Read read = read_first(wad.build(), 100);
    EXPECT_EQ(read.data.side_count(), 0u);
    EXPECT_EQ(read.faults, (std::vector<std::string>{"not read: the work allowed for the maps was used up"}));
  }
}

TEST(ListedNumbers, EightThenACount) {
  EXPECT_EQ(listed_numbers({4}, 1), "4");
  EXPECT_EQ(listed_numbers({4, 7}, 2), "4, 7");
  // The count says how many there are in all, so 12 with 8 listed leaves 4.
  EXPECT_EQ(listed_numbers({1, 2, 3, 4, 5, 6, 7, 8}, 12), "1, 2, 3, 4, 5, 6, 7, 8 and 4 more");
}

}  // namespace
}  // namespace keldrave
