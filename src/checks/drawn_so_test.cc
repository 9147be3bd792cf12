#include "checks/drawn_so.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "testing/first_map.h"
#include "testing/wad_builder.h"
#include "wad/map_lumps.h"

namespace keldrave {
namespace {

constexpr uint16_t kTwoSided = 4;
constexpr uint16_t kUpperUnpegged = 8;
constexpr uint16_t kLowerUnpegged = 16;

// The textures of these tests, by number: 0 is the placeholder; MEDUSA is
// 64 wide with composite columns 0 to 31; SHORT is 72 rows tall; HOLEY has
// see-through columns 8 to 11.
const std::map<std::string, WallTexture> kTextures = {
    {"AASHITTY", {WallTexture::State::found, 0, 64, 128}},
    {"MEDUSA", {WallTexture::State::found, 1, 64, 128}},
    {"SHORT", {WallTexture::State::found, 2, 64, 72}},
    {"HOLEY", {WallTexture::State::found, 3, 64, 128}},
    {"CLEAN", {WallTexture::State::found, 4, 96, 128}},
};

std::vector<TextureFaults> faults() {
  std::vector<TextureFaults> of(5);
  for (TextureFaults& each : of) {
    each.width = 64;
    each.height = 128;
  }
  of[4].width = 96;
  of[1].medusa = {{0, 31}};
  of[2] = {{}, {}, true, 72, 64};
  of[3].see_through = {{8, 11}};
  return of;
}

WallTexture texture_of(const LumpName& name) {
  if (name.bytes[0] == '-') return {};
  for (const auto& [known, texture] : kTextures) {
    if (searched_name(name) == LumpName::of(known)) return texture;
  }
  return {WallTexture::State::missing};
}

// The map read back from a WAD as the run reads it, vertexes and all.
MapData read_back(const MapDef& def) {
  WadBuilder builder;
  add_map(builder, def);
  return std::move(read_first_map(builder.build(), uint64_t{1} << 30, false, true).data);
}

std::vector<DrawnFinding> findings(const MapDef& def) {
  DrawnSo drawn(faults());
  drawn.add_map(0, read_back(def), texture_of);
  std::vector<DrawnFinding> all = drawn.without_texture();
  for (size_t number = 0; number < kTextures.size(); ++number) {
    for (const DrawnFinding& found : drawn.of_texture(number)) all.push_back(found);
  }
  return all;
}

// A one-sided wall 64 long from floor to ceiling.
MapDef one_sided(const std::string& middle, int16_t floor, int16_t ceiling, uint16_t flags = 0,
                 int16_t y_offset = 0) {
  MapDef map;
  map.vertexes = {{0, 0}, {64, 0}};
  map.lines = {{.front = 0, .flags = flags}};
  map.sides = {{.middle = middle, .y_offset = y_offset}};
  map.sectors = {{.floor_height = floor, .ceiling_height = ceiling}};
  return map;
}

// A two-sided line `length` long between a room (floor 0, ceiling 200) and
// a step (floor 40, ceiling 100): its front shows an upper part 100 tall, a
// lower part 40 tall, and a middle in the opening from 40 to 100. An upper
// or lower part not given is CLEAN.
MapDef two_sided(SideDef front, int16_t length = 64, uint16_t flags = kTwoSided) {
  if (front.upper == "-") front.upper = "CLEAN";
  if (front.lower == "-") front.lower = "CLEAN";
  MapDef map;
  map.vertexes = {{0, 0}, {length, 0}};
  map.lines = {{.front = 0, .back = 1, .flags = flags}};
  front.sector = 0;
  map.sides = {front, {.sector = 1}};
  map.sectors = {{.floor_height = 0, .ceiling_height = 200}, {.floor_height = 40, .ceiling_height = 100}};
  return map;
}

DrawnFinding found(DrawnKind kind, WallPart part, std::vector<ColumnRange> columns,
                   std::vector<ColumnRange> rows = {}) {
  return {kind, 0, 0, false, part, std::move(columns), std::move(rows)};
}

TEST(DrawnSo, MedusaOnlyInATwoSidedMiddleThatShowsCompositeColumns) {
  const struct {
    const char* what;
    MapDef map;
    std::vector<DrawnFinding> expected;
  } cases[] = {
      {"two-sided middle",
       two_sided({.middle = "MEDUSA"}),
       {found(DrawnKind::medusa, WallPart::middle, {{0, 31}})}},
      {"one-sided wall", one_sided("MEDUSA", 0, 128), {}},
      {"only clean columns", two_sided({.middle = "MEDUSA", .x_offset = 32}, 32), {}},
      {"wrapped by the offset",
       two_sided({.middle = "MEDUSA", .x_offset = -8}, 16),
       {found(DrawnKind::medusa, WallPart::middle, {{0, 7}})}},
      // Each side drawn as a solid wall: the back one, of no texture, too.
      {"no two-sided flag",
       two_sided({.middle = "MEDUSA"}, 64, 0),
       {{DrawnKind::hall_of_mirrors, 0, 0, true, WallPart::middle, {}, {}}}},
  };
  for (const auto& c : cases) EXPECT_EQ(findings(c.map), c.expected) << c.what;
}

TEST(DrawnSo, TuttiFruttiWhereRowsPastTheHeightShow) {
  const struct {
    const char* what;
    MapDef map;
    std::vector<ColumnRange> rows;  // none: clean
  } cases[] = {
      {"129-row wall", one_sided("SHORT", 0, 129), {{72, 127}}},
      {"64-row wall", one_sided("SHORT", 0, 64), {}},
      {"64-row wall moved 16 rows by its y offset", one_sided("SHORT", 0, 64, 0, 16), {{72, 79}}},
      {"wall of 100, top at the ceiling", one_sided("SHORT", 0, 100), {{72, 99}}},
      {"wall of 100, lower-unpegged: row 0 at 72 over the floor",
       one_sided("SHORT", 0, 100, kLowerUnpegged),
       {{100, 127}}},
      {"wall of 300: every row", one_sided("SHORT", -100, 200), {{72, 127}}},
      {"upper of 100 pegged to the lower ceiling", two_sided({.upper = "SHORT"}), {{100, 127}}},
      {"upper of 100, upper-unpegged",
       two_sided({.upper = "SHORT"}, 64, kTwoSided | kUpperUnpegged),
       {{72, 99}}},
      {"lower of 40 from the step's floor", two_sided({.lower = "SHORT"}), {}},
      // Row 0 at the ceiling, 200 over the floor: rows 160 to 199 wrap to
      // 32 to 71; 40 rows lower, to 72 to 111.
      {"lower of 40, lower-unpegged", two_sided({.lower = "SHORT"}, 64, kTwoSided | kLowerUnpegged), {}},
      {"lower of 40, lower-unpegged, y offset 40",
       two_sided({.lower = "SHORT", .y_offset = 40}, 64, kTwoSided | kLowerUnpegged),
       {{72, 111}}},
      {"lower of 40, y offset 40", two_sided({.lower = "SHORT", .y_offset = 40}), {{72, 79}}},
      {"never in a two-sided middle", two_sided({.middle = "SHORT"}), {}},
  };
  for (const auto& c : cases) {
    std::vector<DrawnFinding> expected;
    if (!c.rows.empty()) {
      const WallPart part = c.map.lines[0].back == 0xFFFF     ? WallPart::middle
                            : c.map.sides[0].upper == "SHORT" ? WallPart::upper
                                                              : WallPart::lower;
      expected.push_back(found(DrawnKind::tutti_frutti, part, {}, c.rows));
    }
    EXPECT_EQ(findings(c.map), expected) << c.what;
  }
}

// The sky, drawn where a sector's ceiling or floor is F_SKY1, with the
// map's sky texture: SHORT (72 rows) shows rows 72 to 127; CLEAN, 128 rows,
// none; HOLEY its see-through columns, as a solid wall does, since the sky
// turns through every column; a texture the game lacks, none (the level
// stops as it loads).
TEST(DrawnSo, TheFaultsOfASkyOnAMapThatDrawsTheSky) {
  MapDef ceiling = one_sided("CLEAN", 0, 128);
  ceiling.sectors[0].ceiling = "f_sky1";  // found as the game finds flats, in any case
  MapDef floor = one_sided("CLEAN", 0, 128);
  floor.sectors[0].floor = "F_SKY1";
  const MapDef no_sky = one_sided("CLEAN", 0, 128);
  const DrawnFinding sky{DrawnKind::tutti_frutti, 2, 0, false, WallPart::sky, {}, {{72, 127}}};
  const DrawnFinding holes{DrawnKind::see_through, 2, 0, false, WallPart::sky, {{8, 11}}, {}};
  const struct {
    const char* what;
    MapDef map;
    const char* texture;
    std::vector<DrawnFinding> expected;
  } cases[] = {
      {"a sky ceiling", ceiling, "SHORT", {sky}},       {"a sky floor", floor, "SHORT", {sky}},
      {"no sky sector", no_sky, "SHORT", {}},           {"a sky of 128 rows", ceiling, "CLEAN", {}},
      {"a see-through sky", ceiling, "HOLEY", {holes}}, {"no sky texture", ceiling, "NOSUCH", {}},
  };
  for (const auto& c : cases) {
    DrawnSo drawn(faults());
    const WallTexture texture = texture_of(LumpName::of(c.texture));
    drawn.add_sky(2, read_back(c.map), texture);
    std::vector<DrawnFinding> all;
    for (size_t number = 0; number < kTextures.size(); ++number) {
      for (const DrawnFinding& found : drawn.of_texture(number)) all.push_back(found);
    }
    EXPECT_EQ(all, c.expected) << c.what;
  }
}

// A sky is counted apart from the sides: by the maps it is the sky of.
TEST(DrawnSo, TheSkyCountsApartFromTheSides) {
  MapDef map = one_sided("SHORT", 0, 129);
  map.sectors[0].ceiling = "F_SKY1";
  DrawnSo drawn(faults());
  const std::vector<DrawnKind> kinds = {DrawnKind::tutti_frutti};
  drawn.add_sky(0, read_back(map), texture_of(LumpName::of("SHORT")));
  EXPECT_EQ(where_drawn(drawn.count(2, DrawnKind::tutti_frutti)), "as the sky of 1 map");
  EXPECT_EQ(drawn_words(drawn, kinds),
            "keldrave: by the maps' use: tutti-frutti on 0 sides and as the sky of 1 map");
  drawn.add_map(1, read_back(map), texture_of);
  drawn.add_sky(1, read_back(map), texture_of(LumpName::of("SHORT")));
  const DrawnCount count = drawn.count(DrawnKind::tutti_frutti);
  EXPECT_EQ(count.sides, 1u);
  EXPECT_EQ(count.maps, 1u);
  EXPECT_EQ(count.skies, 2u);
  EXPECT_EQ(where_drawn(count), "on 1 side of 1 map, and as the sky of 2 maps");
  EXPECT_EQ(drawn_words(drawn, kinds),
            "keldrave: by the maps' use: tutti-frutti on 1 side of 1 map and as the sky of 2 maps");
}

// A side numbered over 32767 is one the 1994 game reads as negative, before
// the map's first: none of its walls is drawn as the map's sides are. Boom
// reads the number unsigned.
TEST(DrawnSo, ASideNumberedOver32767UnderTheGameOf1994AndBoom) {
  MapDef map = one_sided("SHORT", 0, 129);
  map.sides.resize(32769, map.sides[0]);
  map.lines[0].front = 32768;
  for (const bool signed_sides : {false, true}) {
    MapData data = read_back(map);
    data.signed_sides = signed_sides;
    DrawnSo drawn(faults());
    drawn.add_map(0, data, texture_of);
    EXPECT_EQ(drawn.of_texture(2).size(), signed_sides ? 0u : 1u) << signed_sides;
  }
}

TEST(DrawnSo, SeeThroughOnlyOnSolidParts) {
  EXPECT_EQ(findings(two_sided({.lower = "HOLEY"})),
            std::vector{found(DrawnKind::see_through, WallPart::lower, {{8, 11}})});
  EXPECT_EQ(findings(two_sided({.middle = "HOLEY"})), std::vector<DrawnFinding>{});
  // Columns 0 to 7 alone: the faulty ones are not shown.
  EXPECT_EQ(findings(two_sided({.lower = "HOLEY"}, 8)), std::vector<DrawnFinding>{});
}

TEST(DrawnSo, HallOfMirrorsOnAVisiblePartWithoutTexture) {
  // An upper part of no texture, then the same between two skies.
  MapDef upper = two_sided({});
  upper.sides[0].upper = "-";
  EXPECT_EQ(findings(upper), std::vector{found(DrawnKind::hall_of_mirrors, WallPart::upper, {})});
  MapDef skies = upper;
  for (SectorDef& sector : skies.sectors) sector.ceiling = "F_SKY1";
  EXPECT_EQ(findings(skies), std::vector<DrawnFinding>{});
  // Texture 0 is never drawn: the same as none, and said of it.
  DrawnSo drawn(faults());
  drawn.add_map(3, read_back(one_sided("AASHITTY", 0, 128)), texture_of);
  const DrawnFinding expected{DrawnKind::hall_of_mirrors, 3, 0, false, WallPart::middle, {}, {}};
  EXPECT_EQ(drawn.of_texture(0), std::vector{expected});
  EXPECT_TRUE(drawn.without_texture().empty());
  // A sector of no height shows nothing; a name the game lacks stops the
  // level, and is not said here.
  EXPECT_EQ(findings(one_sided("-", 64, 64)), std::vector<DrawnFinding>{});
  EXPECT_EQ(findings(one_sided("NOSUCH", 0, 128)), std::vector<DrawnFinding>{});
}

TEST(DrawnSo, BackSidesAndCounts) {
  // The back side looks into the room: it has no upper or lower part, and
  // its middle shows every column.
  MapDef map = two_sided({.middle = "MEDUSA"});
  map.sides[1].middle = "MEDUSA";
  map.sides[1].x_offset = 40;
  DrawnSo drawn(faults());
  drawn.add_map(0, read_back(map), texture_of);
  drawn.add_map(1, read_back(map), texture_of);
  drawn.add_map(1, read_back(one_sided("-", 0, 128)), texture_of);
  ASSERT_EQ(drawn.of_texture(1).size(), 4u);
  EXPECT_EQ(drawn.of_texture(1)[1],
            (DrawnFinding{DrawnKind::medusa, 0, 0, true, WallPart::middle, {{0, 31}}, {}}));
  EXPECT_EQ(drawn.count(1, DrawnKind::medusa).sides, 4u);
  EXPECT_EQ(drawn.count(1, DrawnKind::medusa).maps, 2u);
  EXPECT_EQ(
      drawn_words(drawn, {DrawnKind::medusa, DrawnKind::tutti_frutti, DrawnKind::see_through,
                          DrawnKind::hall_of_mirrors}),
      "keldrave: by the maps' use: Medusa drawn on 4 sides of 2 maps, tutti-frutti on 0, see-through on 0, "
      "hall of mirrors on 1 side of 1 map");
  EXPECT_EQ(drawn_words(drawn, {DrawnKind::see_through, DrawnKind::hall_of_mirrors}),
            "keldrave: by the maps' use: see-through on 0, hall of mirrors on 1 side of 1 map");
}

TEST(DrawnSo, AFindingKeepsItsFirstRangesAndCountsTheRest) {
  // Every other column of 64 see-through: 32 ranges, all shown.
  TextureFaults faults;
  faults.height = 128;
  for (int x = 0; x < 64; x += 2) faults.see_through.push_back({x, x});
  DrawnPart part;
  part.part = WallPart::lower;
  part.texture = {WallTexture::State::found, 5, 64, 128};
  part.columns = 64;
  part.rows = 16;
  const std::vector<DrawnFinding> found = findings_of(part, faults, 0);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].columns,
            (std::vector<ColumnRange>{{0, 0}, {2, 2}, {4, 4}, {6, 6}, {8, 8}, {10, 10}, {12, 12}, {14, 14}}));
  EXPECT_EQ(found[0].more_ranges, 24u);
}

TEST(DrawnSo, WidthMaskAndWrap) {
  EXPECT_EQ(width_mask(96), 63);
  EXPECT_EQ(width_mask(1), 0);
  EXPECT_EQ(width_mask(-5), 0);
  EXPECT_EQ(wrapped(60, 8, 63), (std::vector<ColumnRange>{{0, 3}, {60, 63}}));
  EXPECT_EQ(wrapped(-3, 2, 127), (std::vector<ColumnRange>{{125, 126}}));
  EXPECT_EQ(wrapped(5, 64, 63), (std::vector<ColumnRange>{{0, 63}}));
  EXPECT_TRUE(wrapped(5, 0, 63).empty());
}

}  // namespace
}  // namespace keldrave
