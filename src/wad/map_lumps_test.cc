/*
 * Checks find_maps() and map_number() on lump lists built in memory from plain names, so no WAD
 * file is needed. doom_map() gives the names of one whole map, joined() strings such lists
 * together, and lumps_of() turns the result into the set that find_maps() takes. The damaged cases
 * edit doom_map()'s list by position, and the expected indices and messages are counted from the
 * same list, so a change to its order or length has to be carried into them.
 */
#include "wad/map_lumps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace keldrave {
namespace {

// The order is what the tests rest on: element i is lump i + 1 after the marker, so SECTORS,
// element 7, is lump 8.
const std::vector<std::string> kDoomLumps = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES",
                                             "SEGS",   "SSECTORS", "NODES",    "SECTORS"};

// A set's lumps from names, the file of each given by "|" between files.
std::vector<SetLump> lumps_of(const std::vector<std::string>& names) {
  std::vector<SetLump> lumps;
  size_t file = 0;
  size_t index = 0;
  for (const std::string& name : names) {
    if (name == "|") {
      ++file;
      index = 0;
      continue;
    }
    // The index restarts in each file, while 16 * lumps.size() counts on across the whole set: the
    // third lump gets 32 whichever file it is in.
    lumps.push_back({file, index++, {static_cast<int32_t>(16 * lumps.size()), 16, LumpName::of(name)}});
  }
  return lumps;
}

// The marker is at place 0, the eight lumps at 1 to 8, REJECT at 9 and BLOCKMAP at 10, so a name
// appended to the result comes right after BLOCKMAP.
std::vector<std::string> doom_map(const std::string& name) {
  std::vector<std::string> names = {name};
  names.insert(names.end(), kDoomLumps.begin(), kDoomLumps.end());
  names.insert(names.end(), {"REJECT", "BLOCKMAP"});
  return names;
}

std::vector<std::string> joined(const std::vector<std::vector<std::string>>& parts) {
  std::vector<std::string> names;
  for (const auto& part : parts) names.insert(names.end(), part.begin(), part.end());
  return names;
}

TEST(FindMaps, AMapIsItsMarkerAndTheEightLumpsInOrder) {
  // PLAYPAL takes place 0, which puts the marker at 1, LINEDEFS at 1 + 2 = 3 and SECTORS at 1 + 8
  // = 9. The THINGS after DEMO1 must not make a second map.
  const std::vector<SetLump> lumps = lumps_of(joined({{"PLAYPAL"}, doom_map("E1M1"), {"DEMO1", "THINGS"}}));
  const std::vector<FoundMap> maps = find_maps(lumps);
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(maps[0].name, LumpName::of("E1M1"));
  EXPECT_EQ(maps[0].format, MapFormat::doom);
  EXPECT_EQ(maps[0].marker, 1u);
  EXPECT_EQ(maps[0].linedefs.index, 3u);
  EXPECT_EQ(maps[0].sidedefs.index, 4u);
  EXPECT_EQ(maps[0].sectors.index, 9u);
  EXPECT_EQ(maps[0].replaced, 0u);
}

// A marker of a name the game plays, followed by a map's lump, is its map
// whatever else follows, its lumps out of place said; one of another name
// is then no map.
TEST(FindMaps, AMapsLumpsOutOfPlaceAreSaid) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::string misplaced;  // none: no map
  };
  std::vector<std::string> swapped = doom_map("MAP01");
  // Places 2 and 3 are LINEDEFS and SIDEDEFS. Both are wrong after the swap, but the expected
  // words name only the first, lump 2.
  std::swap(swapped[2], swapped[3]);
  std::vector<std::string> split = doom_map("MAP01");
  // The break goes in before VERTEXES, so the marker's file ends after lump 3 although the
  // remaining lumps follow in the next file.
  split.insert(split.begin() + 4, "|");
  std::vector<std::string> cut = doom_map("MAP01");
  // Keeps the marker and lumps 1 to 4, THINGS to VERTEXES, so the first one absent is lump 5,
  // SEGS.
  cut.resize(5);
  std::vector<std::string> other = swapped;
  // Only the marker's name differs from the swapped case, which shows that the name alone decides
  // between a misplaced map and none.
  other[0] = "DEMO1";
  const std::vector<Case> cases = {
      {"swapped", swapped,
       "lump 2 after the marker is SIDEDEFS, which the game reads as LINEDEFS: the map is not read"},
      {"split across files", split,
       "its file ends before VERTEXES, which the game reads from lump 4 after the marker: the map is not "
       "read"},
      {"cut short", cut,
       "its file ends before SEGS, which the game reads from lump 5 after the marker: the map is not read"},
      {"a marker alone", {"E1M1"}, ""},
      {"a marker before no map's lump", {"E1M1", "TEXTURE1"}, ""},
      {"not a map's name", other, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<FoundMap> maps = find_maps(lumps_of(c.names));
    if (c.misplaced.empty()) {
      EXPECT_TRUE(maps.empty());
      continue;
    }
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0].misplaced, c.misplaced);
  }
}

TEST(FindMaps, HexenAndUdmfMapsAreNamedByTheirFormat) {
  std::vector<std::string> hexen = doom_map("MAP02");
  hexen.emplace_back("BEHAVIOR");
  const std::vector<FoundMap> maps =
      find_maps(lumps_of(joined({doom_map("MAP01"), hexen, {"MAP03", "TEXTMAP", "ZNODES", "ENDMAP"}})));
  ASSERT_EQ(maps.size(), 3u);
  EXPECT_EQ(maps[0].format, MapFormat::doom);
  EXPECT_EQ(maps[1].format, MapFormat::hexen);
  EXPECT_EQ(maps[2].format, MapFormat::udmf);
  EXPECT_EQ(maps[2].name, LumpName::of("MAP03"));
}

TEST(FindMaps, TheLastMapOfANameInLoadOrderIsTheOnePlayed) {
  // MAP01 keeps its first place in the result though the marker that wins comes after MAP02's, in
  // file 1.
  const std::vector<FoundMap> maps =
      find_maps(lumps_of(joined({doom_map("MAP01"), doom_map("MAP02"), {"|"}, doom_map("MAP01")})));
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_EQ(maps[0].name, LumpName::of("MAP01"));
  EXPECT_EQ(maps[0].file, 1u);
  EXPECT_EQ(maps[0].replaced, 1u);
  EXPECT_EQ(maps[1].name, LumpName::of("MAP02"));
  EXPECT_EQ(maps[1].file, 0u);
}

TEST(MapNumber, TheNamesTheGamePlays) {
  struct Case {
    const char* name;
    int episode;  // -1: no number
    int map;
  };
  for (const Case& c : std::vector<Case>{{"E1M1", 1, 1},
                                         {"E4M9", 4, 9},
                                         {"MAP01", 0, 1},
                                         {"MAP32", 0, 32},
                                         {"MAP1", -1, 0},
                                         {"E1M10", -1, 0},
                                         {"map01", -1, 0},
                                         {"MAP01X", -1, 0},
                                         {"START", -1, 0}}) {
    SCOPED_TRACE(c.name);
    const std::optional<MapNumber> number = map_number(LumpName::of(c.name));
    // Episode 0 is a real result, that of MAPxx, so the absence of a number is marked by -1 and
    // tested with >= 0.
    ASSERT_EQ(number.has_value(), c.episode >= 0);
    if (number) {
      EXPECT_EQ(number->episode, c.episode);
      EXPECT_EQ(number->map, c.map);
    }
  }
}

}  // namespace
}  // namespace keldrave
