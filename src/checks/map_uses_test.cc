/*
 * Builds small WADs in memory, has MapUses count what their maps name, and checks the counts, the
 * statuses and the exact words written for a level that would not load. Most tests start from
 * room(), a level that loads without a stop, change a name or two, pack the result with maps_wad()
 * and hand the bytes to uses_of(), which opens, finds and reads the maps in the order a caller of
 * MapUses has to follow. The expected values lean on these shared helpers: texture numbers are
 * places in kTextures, and side and sector numbers are places in room()'s lists. A new entry in
 * the middle of one of those lists therefore shifts numbers that many tests write out.
 */
#include "checks/map_uses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/memory_console.h"
#include "testing/memory_file_system.h"
#include "testing/wad_builder.h"

namespace keldrave {
namespace {

// A texture's place here is its number, and the tests write the numbers out: AASHITTY is 0, the
// placeholder, STARTAN3 1, BIGDOOR2 2, STEP6 3, SKY1 to SKY3 4 to 6, the switches 7 and 8, and
// LONELY 9, which no map names. Add new names at the end, or those numbers point at other
// textures.
const std::vector<std::string> kTextures = {"AASHITTY", "STARTAN3", "BIGDOOR2", "STEP6", "SKY1",
                                            "SKY2",     "SKY3",     "SW1X",     "SW2X",  "LONELY"};

// Keeps the order given, as the place in the list becomes the texture's number.
std::vector<LumpName> names_of(const std::vector<std::string>& names) {
  std::vector<LumpName> list;
  list.reserve(names.size());
  for (const std::string& name : names) list.push_back(LumpName::of(name));
  return list;
}

// The maps of a set of WADs, added in order to uses made for these textures;
// the flats are every lump of the set, as the 1994 game finds them, and
// Boom's colormaps those between C_START and C_END.
MapUses uses_of(const std::vector<Bytes>& set, MapGame game,
                const std::vector<std::string>& textures = kTextures,
                std::vector<GameNames::Need> needs = {}) {
  // The files and readers are held by pointer, so that each keeps its address while the vectors
  // grow: a reader is made from a reference to its file. All of them have to live until the last
  // map is read below.
  MemoryFileSystem fs;
  MemoryConsole console;
  Runtime runtime(fs, console);
  std::vector<std::unique_ptr<InputFile>> files;
  std::vector<std::unique_ptr<WadReader>> readers;
  std::vector<SetLump> lumps;
  // The place of a WAD in the set is also the file number its lumps are given, and
  // readers[map.file] below relies on the two being equal. So each file adds exactly one reader,
  // in the order of the set.
  for (size_t i = 0; i < set.size(); ++i) {
    const std::string path = "WAD" + std::to_string(i) + ".WAD";
    fs.put(path, set[i]);
    files.push_back(std::make_unique<InputFile>(runtime, path));
    files.back()->open();
    readers.push_back(std::make_unique<WadReader>(runtime, *files.back()));
    add_set_lumps(*readers.back(), i, lumps);
  }
  GameNames names;
  names.textures = names_of(textures);
  bool colormaps = false;
  // Shared, not local by value: the function below is moved into the MapUses that is returned and
  // is still called after this function has ended. It also lets the list be filled after the
  // function is made, since both hold the same vector.
  auto every_lump = std::make_shared<std::vector<LumpName>>();
  // Both the name asked for and the names listed go through searched_name(), so that they are
  // compared in one form.
  names.flat_found = [every_lump](const LumpName& name) {
    return std::find(every_lump->begin(), every_lump->end(), searched_name(name)) != every_lump->end();
  };
  for (const SetLump& lump : lumps) {
    every_lump->push_back(searched_name(lump.entry.name));
    // The order of these three steps keeps the markers themselves out of the colormaps: C_END
    // closes the range before the lump is added, and C_START opens it only after. For C_START,
    // WATERMAP, C_END the list holds WATERMAP alone.
    if (lump.entry.name == LumpName::of("C_END")) colormaps = false;
    if (colormaps) names.colormaps.push_back(lump.entry.name);
    if (lump.entry.name == LumpName::of("C_START")) colormaps = true;
  }
  names.needed_textures = std::move(needs);
  MapUses uses(game, std::move(names));
  // One allowance for all the maps of the set together, not one for each map.
  WorkLimit work(uint64_t{1} << 30);
  for (const FoundMap& map : find_maps(lumps)) {
    // A map of another format, or one with lumps out of place, is added without data: it still
    // gets its report in maps(), but read_doom_map() is not called on it.
    if (map.format != MapFormat::doom || !map.misplaced.empty()) {
      uses.add(map, nullptr);
      continue;
    }
    // The data lives for this turn of the loop only, while the uses are returned and asked later.
    // MapUses must therefore take what it needs from it during add().
    const MapData data = read_doom_map(*readers[map.file], map, work);
    uses.add(map, &data);
  }
  return uses;
}

// Doom II has no episodes, so the second field is 0: it counts only for the other games.
constexpr MapGame kDoom2{true, 0, false};
constexpr MapGame kDoom2Boom{true, 0, true};

// A room and a door: line 0 one-sided (side 0), line 1 two-sided (sides 1
// and 2), line 2 of the given special (sides 3 and 4).
MapDef room(const std::string& name = "MAP01") {
  // A line is its front side, its back side and its special, with 0xFFFF for no back side. A side
  // is its upper, middle and lower texture and then its sector, and a sector is its floor and
  // ceiling. Side 2 has -FOO as its lower name to show that the first character alone makes it no
  // texture. The names used are all in kTextures or among the flats of maps_wad(), so that an
  // unchanged room stops nothing in Doom II; a case's stop then comes from its own change.
  MapDef map;
  map.name = name;
  map.lines = {{0, 0xFFFF, 0}, {1, 2, 0}, {3, 4, 0}};
  map.sides = {{"-", "STARTAN3", "-", 0},
               {"BIGDOOR2", "-", "STEP6", 0},
               {"BIGDOOR2", "-", "-FOO", 1},
               {"-", "-", "-", 0},
               {"-", "-", "-", 1}};
  map.sectors = {{"FLAT1", "FLAT2"}, {"FLAT2", "F_SKY1"}};
  return map;
}

// The flats the game draws by name: the view's border in either mode and
// the finales'.
WadBuilder& with_borders(WadBuilder& wad) {
  // Each lump is 4,096 bytes, the size of a flat of 64 by 64. No markers are written here, so the
  // caller opens the range with F_START before the call and closes it after; Boom's flats are
  // looked for between those markers.
  for (const char* name : {"GRNROCK", "FLOOR7_2", "SLIME16", "RROCK14", "RROCK13", "RROCK07", "RROCK17",
                           "RROCK19", "FLOOR4_8", "SFLR6_1", "MFLR8_4", "MFLR8_3"})
    wad.lump(name, Bytes(4096, 4));
  return wad;
}

// A WAD of the flats and these maps.
Bytes maps_wad(const std::vector<MapDef>& maps, const std::vector<std::string>& extra = {}) {
  // The extra names become empty lumps between F_END and the first map. They have to come before
  // the maps, as a map's lumps are known by their place after its marker. Given C_START, WATERMAP
  // and C_END, they make WATERMAP a colormap for uses_of().
  WadBuilder wad;
  wad.marker("F_START").lump("FLAT1", Bytes(4096, 1)).lump("FLAT2", Bytes(4096, 2));
  with_borders(wad).lump("F_SKY1", Bytes(4096, 3)).marker("F_END");
  for (const std::string& name : extra) wad.marker(name);
  for (const MapDef& map : maps) add_map(wad, map);
  return wad.build();
}

// Maps without a stop add no line, so an empty result means that no map of the set would stop the
// game.
std::vector<std::string> stop_lines(const MapUses& uses) {
  std::vector<std::string> lines;
  for (const MapReport& map : uses.maps()) {
    if (!map.stops.empty()) lines.push_back(stop_line(map));
  }
  return lines;
}

TEST(MapUses, CountsEachTexturesSidesByPartAndTwoSidedAndEachFlatsSectors) {
  const MapUses uses = uses_of({maps_wad({room()})}, kDoom2);
  // An ASSERT, not an EXPECT, since the next line reads the first report and would run past the
  // end of an empty list. The same holds for the size checks before the other lookups by place.
  ASSERT_EQ(uses.maps().size(), 1u);
  const MapReport& map = uses.maps()[0];
  EXPECT_TRUE(map.playable);
  EXPECT_EQ(map.sky, LumpName::of("SKY1"));
  // Sides 3 and 4 name no texture at all and are counted here too: this is the size of SIDEDEFS,
  // not the number of sides with a texture.
  EXPECT_EQ(map.sides, 5u);
  EXPECT_EQ(map.sectors, 2u);
  EXPECT_TRUE(map.stops.empty());
  EXPECT_TRUE(map.faults.empty());

  // The first of each pair is the map's place in maps() and the second its counts. A side is
  // counted once in sides and once more under the part that names the texture, so BIGDOOR2 has 2
  // sides and 2 uppers.
  const auto& door = uses.texture_uses(2);  // BIGDOOR2: upper of sides 1 and 2, both two-sided
  ASSERT_EQ(door.size(), 1u);
  EXPECT_EQ(door[0].first, 0u);
  EXPECT_EQ(door[0].second.sides, 2u);
  EXPECT_EQ(door[0].second.upper, 2u);
  EXPECT_EQ(door[0].second.middle, 0u);
  EXPECT_EQ(door[0].second.two_sided, 2u);
  const auto& wall = uses.texture_uses(1);  // STARTAN3: the middle of the one-sided side 0
  ASSERT_EQ(wall.size(), 1u);
  EXPECT_EQ(wall[0].second.sides, 1u);
  EXPECT_EQ(wall[0].second.middle, 1u);
  EXPECT_EQ(wall[0].second.two_sided, 0u);
  EXPECT_EQ(uses.texture_uses(3)[0].second.lower, 1u);

  const auto& flat2 = uses.flat_uses(LumpName::of("FLAT2"));  // ceiling of 0, floor of 1
  ASSERT_EQ(flat2.size(), 1u);
  EXPECT_EQ(flat2[0].second.sectors, 2u);
  EXPECT_EQ(flat2[0].second.floor, 1u);
  EXPECT_EQ(flat2[0].second.ceiling, 1u);

  // Use by a map comes before need by the game. F_SKY1 is needed whatever the maps, but is the
  // ceiling of sector 1 and so reads as used; the placeholder and SKY1 are named by no side and so
  // read as needed.
  EXPECT_EQ(uses.texture_status(1), UseStatus::used);
  EXPECT_EQ(uses.texture_status(0), UseStatus::needed);  // the placeholder
  EXPECT_EQ(uses.texture_need(0), "placeholder");
  EXPECT_EQ(uses.texture_status(4), UseStatus::needed);  // SKY1, this map's sky
  EXPECT_EQ(uses.texture_status(6), UseStatus::needed);  // SKY3, looked up on every Doom II map
  EXPECT_EQ(uses.texture_status(5), UseStatus::unused);  // SKY2: no map from 12 to 20
  EXPECT_EQ(uses.texture_status(9), UseStatus::unused);
  EXPECT_EQ(uses.flat_status(LumpName::of("F_SKY1")), UseStatus::used);
  EXPECT_EQ(uses.flat_status(LumpName::of("FLAT1")), UseStatus::used);
}

// Each rule beside the clean room above: the line it writes on standard error.
TEST(MapUses, NamesThatStopALevel) {
  // An empty list of lines means that the level has to load.
  struct Case {
    const char* what;
    MapDef map;
    std::vector<std::string> textures;
    std::vector<std::string> lines;
  };
  // Each call starts from a new room, so a change made for one case cannot reach another.
  auto with = [](auto change, const std::string& name = "MAP01") {
    MapDef map = room(name);
    change(map);
    return map;
  };
  // Taking a sky out moves the numbers of the textures after it down by one, SKY3 from 6 to 5
  // here. The cases compare words and not numbers, so this does not disturb them. MAP11 and MAP12
  // stand on either side of the limit for SKY2: the first still has SKY1 and loads, the second
  // stops.
  std::vector<std::string> without_sky2 = kTextures;
  std::erase(without_sky2, "SKY2");
  std::vector<std::string> without_sky3 = kTextures;
  std::erase(without_sky3, "SKY3");
  const std::vector<Case> cases = {
      {"a missing texture on a back side",
       with([](MapDef& m) { m.sides[2].lower = "NOSUCH"; }),
       kTextures,
       {"MAP01: the game stops when MAP01 loads: no texture NOSUCH (side 2)"}},
      {"names in any letter case, and - and -FOO as no texture",
       with([](MapDef& m) {
         // The sides spell the names in other letter cases than kTextures does, and the level
         // still has to load: the lookup must not depend on case.
         m.sides[3] = {"-", "-FOO", "-BAR", 0};
         m.sides[4] = {"bigdoor2", "StartAn3", "-", 1};
       }),
       kTextures,
       {}},
      {"a missing flat, and - as a flat",
       with([](MapDef& m) {
         // The room has sectors 0 and 1, so the one added is sector 2. The flat "-" is then the
         // floor of sectors 1 and 2, which are listed together under one name.
         m.sectors[0].floor = "NOFLAT";
         m.sectors[1].floor = "-";
         m.sectors.push_back({"-", "FLAT1"});
       }),
       kTextures,
       {"MAP01: the game stops when MAP01 loads: no flat NOFLAT (sector 0), no flat - (sectors 1, 2)"}},
      {"a side or sector naming one missing name in several fields, once",
       with([](MapDef& m) {
         // Side 3 names the texture in all three fields, once in small letters, and is still
         // listed once: the numbers are of sides, not of fields. Sector 0 names its flat as floor
         // and as ceiling and is likewise listed once.
         m.sides[3] = {"NOSUCH", "NOSUCH", "nosuch", 0};
         m.sides[4] = {"NOSUCH", "-", "-", 1};
         m.sectors[0] = {"NOFLAT", "NOFLAT"};
       }),
       kTextures,
       {"MAP01: the game stops when MAP01 loads: no texture NOSUCH (sides 3, 4), no flat NOFLAT (sector 0)"}},
      {"a field of eight zero bytes: a name like any other, and said so",
       with([](MapDef& m) { m.sides[2].middle = ""; }),
       kTextures,
       {"MAP01: the game stops when MAP01 loads: no texture of an empty name (side 2)"}},
      {"MAP11 needs no SKY2", room("MAP11"), without_sky2, {}},
      {"MAP12 without SKY2",
       room("MAP12"),
       without_sky2,
       {"MAP12: the game stops when MAP12 loads: no sky texture SKY2"}},
      {"MAP01 without SKY3",
       room("MAP01"),
       without_sky3,
       {"MAP01: the game stops when MAP01 loads: no sky texture SKY3"}},
      {"many names",
       with([](MapDef& m) {
         // Ten names on sides 0 to 9, and BAD0 again on side 10. The repeat joins BAD0's entry as
         // "sides 0, 10" and is no eleventh name, so the line spells out 8 names and counts the
         // other 10 - 8 = 2.
         m.sides.clear();
         for (int i = 0; i < 10; ++i) m.sides.push_back({"-", "BAD" + std::to_string(i), "-", 0});
         m.sides.push_back({"-", "BAD0", "-", 0});
       }),
       kTextures,
       {"MAP01: the game stops when MAP01 loads: no texture BAD0 (sides 0, 10), no texture BAD1 (side 1), "
        "no texture BAD2 (side 2), no texture BAD3 (side 3), no texture BAD4 (side 4), no texture BAD5 (side "
        "5), no texture BAD6 (side 6), no texture BAD7 (side 7) and 2 names more"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(stop_lines(uses_of({maps_wad({c.map})}, kDoom2, c.textures)), c.lines);
  }
}

// Which names the game mode plays (G_InitNew bounds the episode, and the
// map outside Doom II only); a map not played stops nothing.
TEST(MapUses, TheMapsEachModePlays) {
  struct Case {
    const char* name;
    MapGame game;
    bool playable;
  };
  // Three episodes, so E3M9 is the last map played and E4M1 is not. The cases below also show that
  // Doom II sets no upper limit to the number, as MAP99 is played, but that MAP00 is not.
  const MapGame kRegistered{false, 3, false};
  const std::vector<Case> cases = {
      {"MAP01", kDoom2, true},       {"MAP32", kDoom2, true},      {"MAP33", kDoom2, true},
      {"MAP99", kDoom2, true},       {"MAP00", kDoom2, false},     {"E1M1", kDoom2, false},
      {"E3M9", kRegistered, true},   {"E4M1", kRegistered, false}, {"E1M0", kRegistered, false},
      {"MAP01", kRegistered, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapDef map = room(c.name);
    // The same missing texture goes into each map, so stopping() depends on the mode alone: 1
    // where the map is played, 0 where it is not, though its sides are just as wrong.
    map.sides[0].middle = "NOSUCH";
    const MapUses uses = uses_of({maps_wad({map})}, c.game);
    ASSERT_EQ(uses.maps().size(), 1u);
    EXPECT_EQ(uses.maps()[0].playable, c.playable);
    EXPECT_EQ(uses.stopping(), c.playable ? 1u : 0u);
  }
}

TEST(MapUses, WithoutTheSkyFlatEveryPlayableMapStops) {
  // The WAD is put together by hand, as maps_wad() would add F_SKY1.
  WadBuilder wad;
  wad.marker("F_START").lump("FLAT1", Bytes(4096, 1)).lump("FLAT2", Bytes(4096, 2));
  with_borders(wad).marker("F_END");
  MapDef map = room("E2M3");
  // Takes away the room's own mention of F_SKY1. Otherwise the line would also name it as a
  // missing flat of sector 1, and the stop for the sky flat would not be seen alone.
  map.sectors[1].ceiling = "FLAT1";
  add_map(wad, map);
  add_map(wad, room("E9M1"));  // no episode 9: not played, so its F_SKY1 ceiling stops nothing
  const MapUses uses = uses_of({wad.build()}, MapGame{false, 3, false});
  EXPECT_EQ(uses.maps()[0].sky, LumpName::of("SKY2"));
  EXPECT_FALSE(uses.maps()[1].playable);
  EXPECT_EQ(stop_lines(uses),
            (std::vector<std::string>{"E2M3: the game stops when E2M3 loads: no sky flat F_SKY1"}));
}

TEST(MapUses, BoomsColormapAndTranslucencyLinesNameNoTextures) {
  MapDef map = room();
  map.lines[2].special = 242;
  map.sides[3] = {"WATERMAP", "COLORMAP", "NOSUCH", 0};
  map.lines.push_back({5, 6, 260});
  map.sides.push_back({"-", "TRANMAP", "-", 0});
  map.sides.push_back({"-", "TRANMAP", "-", 1});  // a back side: its middle is a texture's name
  const Bytes wad = maps_wad({map}, {"C_START", "WATERMAP", "C_END"});
  // Side 6 is no line's front: a texture Boom does not find there is drawn as none.
  EXPECT_EQ(stop_lines(uses_of({wad}, kDoom2Boom)),
            (std::vector<std::string>{"MAP01: the game stops when MAP01 loads: no texture NOSUCH (side 3)"}));
  // The same bytes in the 1994 game, where line types 242 and 260 mean nothing here: all four
  // names are looked up as textures, and TRANMAP is missing on the back side 6 as well as on side
  // 5.
  EXPECT_EQ(
      stop_lines(uses_of({wad}, kDoom2)),
      (std::vector<std::string>{"MAP01: the game stops when MAP01 loads: no texture WATERMAP (side 3), no "
                                "texture COLORMAP (side 3), no texture NOSUCH (side 3), no texture TRANMAP "
                                "(sides 5, 6)"}));
  // What the game draws of those sides: Boom's fields of colormaps and
  // translucency maps hold texture 0, no texture, as '-' does.
  const MapUses boom = uses_of({wad}, kDoom2Boom);
  // A reference into boom, which therefore has a name of its own and must outlive it. It holds the
  // map added last, here the only one.
  const SideTextures& textures = boom.side_textures();
  constexpr int32_t kNone = SideTextures::kNoTexture;
  // The fields are in the order upper, middle, lower. A colormap's name gives kNoTexture, while a
  // name looked up and not found gives kMissing. Side 6 below is kMissing too, though it stops
  // nothing: the fields tell what is drawn, not what stops the level.
  EXPECT_EQ(textures.of(3), (SideTextures::Fields{kNone, kNone, SideTextures::kMissing}));
  EXPECT_EQ(textures.of(5), (SideTextures::Fields{kNone, kNone, kNone}));
  EXPECT_EQ(textures.of(6)[SideTextures::kMiddle], SideTextures::kMissing);
}

// Under Boom only the lines of colormaps and translucency, and the sky, stop
// a level: another side's missing texture, a missing flat and a missing
// F_SKY1 are drawn as Boom's "no texture".
TEST(MapUses, BoomStopsOnlyOnItsSpecialLinesAndTheSky) {
  // MAP12 takes SKY2 as its sky, which is left out of the textures below, so one real stop remains
  // under Boom among the names that it only draws as nothing.
  MapDef map = room("MAP12");
  map.sides[0].middle = "NOSUCH";  // line 0, of no special
  map.lines[1].special = 1;        // a door: side 1's lower NOSUCH2
  map.sides[1].lower = "NOSUCH2";
  map.sectors[0].floor = "NOFLAT";
  WadBuilder wad;
  wad.marker("F_START").lump("FLAT1", Bytes(4096, 1)).lump("FLAT2", Bytes(4096, 2));
  with_borders(wad).marker("F_END");
  add_map(wad, map);
  std::vector<std::string> without_sky2 = kTextures;
  std::erase(without_sky2, "SKY2");
  EXPECT_EQ(stop_lines(uses_of({wad.build()}, kDoom2Boom, without_sky2)),
            (std::vector<std::string>{"MAP12: the game stops when MAP12 loads: no sky texture SKY2"}));
  // F_SKY1 appears twice, by two separate lookups: as the ceiling flat of sector 1, and as the sky
  // flat the game looks up whatever the sectors name. The order is also fixed: textures, flats,
  // the sky flat, then the sky texture.
  EXPECT_EQ(
      stop_lines(uses_of({wad.build()}, kDoom2, without_sky2)),
      (std::vector<std::string>{"MAP12: the game stops when MAP12 loads: no texture NOSUCH (side 0), no "
                                "texture NOSUCH2 (side 1), no flat NOFLAT (sector 0), no flat F_SKY1 "
                                "(sector 1), no sky flat F_SKY1, no sky texture SKY2"}));
}

TEST(MapUses, HexenAndUdmfMapsAreNamedNotPlayableAndNotRead) {
  MapDef hexen = room("MAP02");
  hexen.format = MapDef::Format::hexen;
  // A texture that would stop a map that was read. That no stop comes of it, with 0 sides counted,
  // shows that the map's sides were not looked at.
  hexen.sides[0].middle = "NOSUCH";
  MapDef udmf = room("MAP03");
  udmf.format = MapDef::Format::udmf;
  const MapUses uses = uses_of({maps_wad({room(), hexen, udmf})}, kDoom2);
  ASSERT_EQ(uses.maps().size(), 3u);
  EXPECT_EQ(uses.maps()[1].found.format, MapFormat::hexen);
  EXPECT_EQ(uses.maps()[2].found.format, MapFormat::udmf);
  for (size_t i : {1u, 2u}) {
    EXPECT_FALSE(uses.maps()[i].playable);
    EXPECT_EQ(uses.maps()[i].sides, 0u);
    EXPECT_TRUE(uses.maps()[i].stops.empty());
  }
  EXPECT_EQ(uses.stopping(), 0u);
}

TEST(MapUses, ALaterFilesMapReplacesTheEarlierOne) {
  // The earlier file's map would stop the game if it still counted, so stopping() at 0 shows that
  // only the later one was taken.
  MapDef broken = room();
  broken.sides[0].middle = "NOSUCH";
  const MapUses uses = uses_of({maps_wad({broken}), maps_wad({room()})}, kDoom2);
  ASSERT_EQ(uses.maps().size(), 1u);
  EXPECT_EQ(uses.maps()[0].found.file, 1u);
  EXPECT_EQ(uses.maps()[0].found.replaced, 1u);
  EXPECT_EQ(uses.stopping(), 0u);
}

TEST(MapUses, ALaterFilesMapWithItsLumpsOutOfPlaceReplacesTheEarlierOneAndIsSaid) {
  // SIDEDEFS comes second after the marker, where LINEDEFS belongs. The later map still replaces
  // the good one of the first file, and as it is not read, the names used only by the first are
  // not called unused but unknown.
  WadBuilder pwad;
  pwad.marker("MAP01").marker("THINGS").marker("SIDEDEFS");
  const MapUses uses = uses_of({maps_wad({room()}), pwad.build()}, kDoom2);
  ASSERT_EQ(uses.maps().size(), 1u);
  EXPECT_EQ(uses.maps()[0].found.file, 1u);
  EXPECT_EQ(
      uses.maps()[0].faults,
      (std::vector<std::string>{
          "lump 2 after the marker is SIDEDEFS, which the game reads as LINEDEFS: the map is not read"}));
  EXPECT_EQ(uses.texture_status(1), UseStatus::unknown);  // STARTAN3: the replaced map's alone
}

TEST(MapUses, ATextureNeededOnlyAsAnUnusedSwitchIsNeeded) {
  // No side of the room names either switch, so their status can come only from this list of
  // needs. LONELY is in neither place and shows the difference.
  const MapUses uses = uses_of({maps_wad({room()})}, kDoom2, kTextures,
                               {{LumpName::of("SW1X"), "switch"}, {LumpName::of("SW2X"), "switch"}});
  EXPECT_EQ(uses.texture_status(7), UseStatus::needed);
  EXPECT_EQ(uses.texture_need(7), "switch");
  EXPECT_EQ(uses.texture_status(8), UseStatus::needed);
  EXPECT_EQ(uses.texture_status(9), UseStatus::unused);  // LONELY
}

// The flats the game draws by name: the view's border whatever the maps,
// and the text screen after the levels that end a part of the game.
TEST(MapUses, TheBorderAndTheFinalesFlatsAreNeeded) {
  struct Case {
    const char* what;
    MapGame game;
    std::vector<std::string> maps;
    std::vector<std::string> needed;  // with their why
    std::vector<std::string> unused;
  };
  // Four episodes, so that E4M8 is played and its finale's flat is needed.
  const MapGame kDoom{false, 4, false};
  const std::vector<Case> cases = {
      {"Doom II's border and finales",
       kDoom2,
       {"MAP06", "MAP11", "MAP15", "MAP20", "MAP30", "MAP31"},
       {"GRNROCK view border", "SLIME16 finale", "RROCK14 finale", "RROCK13 finale", "RROCK07 finale",
        "RROCK17 finale", "RROCK19 finale"},
       {"FLOOR7_2", "FLOOR4_8"}},
      {"no finale after MAP05", kDoom2, {"MAP05"}, {"GRNROCK view border"}, {"SLIME16", "RROCK14"}},
      {"Doom's border and episodes' finales",
       kDoom,
       {"E1M8", "E2M8", "E3M8", "E4M8"},
       {"FLOOR7_2 view border", "FLOOR4_8 finale", "SFLR6_1 finale", "MFLR8_4 finale", "MFLR8_3 finale"},
       {"GRNROCK", "SLIME16"}},
      {"no finale before an episode's end", kDoom, {"E1M7"}, {"FLOOR7_2 view border"}, {"FLOOR4_8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<MapDef> maps;
    // The rooms name only FLAT1, FLAT2 and F_SKY1, so the border's and finales' flats are never
    // used by a map and read as needed or unused by the game's own rule.
    for (const std::string& name : c.maps) maps.push_back(room(name));
    const MapUses uses = uses_of({maps_wad(maps)}, c.game);
    for (const std::string& need : c.needed) {
      // The text is split at its first space, as the why may hold spaces itself: "FLOOR7_2 view
      // border" gives the flat FLOOR7_2 and the why "view border".
      const LumpName name = LumpName::of(need.substr(0, need.find(' ')));
      EXPECT_EQ(uses.flat_status(name), UseStatus::needed) << need;
      EXPECT_EQ(uses.flat_need(name), need.substr(need.find(' ') + 1)) << need;
    }
    for (const std::string& name : c.unused)
      EXPECT_EQ(uses.flat_status(LumpName::of(name)), UseStatus::unused) << name;
  }
}

// Without them the 1994 game stops, and Boom draws its own flat.
TEST(MapUses, WithoutTheBorderOrAFinalesFlatThe1994GameStops) {
  // Of the flats drawn by name only FLOOR7_2 is here, which is not Doom II's border. MAP05 has no
  // finale and lacks GRNROCK alone; MAP06 ends a part of the game and lacks SLIME16 too.
  WadBuilder wad;
  wad.marker("F_START").lump("FLAT1", Bytes(4096, 1)).lump("FLAT2", Bytes(4096, 2));
  wad.lump("F_SKY1", Bytes(4096, 3)).lump("FLOOR7_2", Bytes(4096, 5)).marker("F_END");
  add_map(wad, room("MAP05"));
  add_map(wad, room("MAP06"));
  const Bytes bytes = wad.build();
  EXPECT_EQ(
      stop_lines(uses_of({bytes}, kDoom2)),
      (std::vector<std::string>{
          "MAP05: the game stops when MAP05 loads: no view border flat GRNROCK (at a view smaller than the "
          "screen)",
          "MAP06: the game stops when MAP06 loads: no view border flat GRNROCK (at a view smaller than the "
          "screen), no finale flat SLIME16 (after the level)"}));
  EXPECT_TRUE(stop_lines(uses_of({bytes}, kDoom2Boom)).empty());
  EXPECT_TRUE(stop_lines(uses_of({bytes}, MapGame{false, 1, false})).empty());  // FLOOR7_2 outside Doom II
}

TEST(MapUses, WhenAMapWasNotReadNothingIsUnused) {
  // Made without uses_of(), so that the fault can be set by hand. flat_found stays empty, which
  // MapUses has to accept: flats are then counted and not checked.
  GameNames names;
  names.textures = names_of(kTextures);
  MapUses uses(kDoom2, std::move(names));
  FoundMap map;
  map.name = LumpName::of("MAP02");
  MapData data;
  data.faults = {{MapFault::Kind::out_of_work, "", {}, 1}};
  uses.add(map, &data);
  EXPECT_FALSE(uses.all_read());
  EXPECT_EQ(uses.maps()[0].faults,
            (std::vector<std::string>{"not read: the work allowed for the maps was used up"}));
  // Unknown stands in for unused only. The placeholder below stays needed, since that does not
  // depend on what the unread map names.
  EXPECT_EQ(uses.texture_status(9), UseStatus::unknown);  // LONELY: MAP02 may use it
  EXPECT_EQ(uses.flat_status(LumpName::of("FLAT1")), UseStatus::unknown);
  EXPECT_EQ(uses.texture_status(0), UseStatus::needed);
  EXPECT_STREQ(status_name(UseStatus::unknown), "unknown");
}

// What a modder does with the statuses: removes every unused texture from
// the list, and the game still starts (every needed name is there) and
// every level loads.
TEST(MapUses, RemovingOnlyUnusedTexturesNeverBreaksTheGame) {
  // MAP15 lies between 12 and 20 and so has SKY2 as its sky. With MAP01's SKY1, and SKY3 for both,
  // all three skies have to be kept.
  MapDef late = room("MAP15");
  late.sides[0].middle = "STEP6";
  const std::vector<Bytes> set = {maps_wad({room(), late})};
  const std::vector<GameNames::Need> needs = {{LumpName::of("SW1X"), "switch"},
                                              {LumpName::of("SW2X"), "switch"}};
  const MapUses before = uses_of(set, kDoom2, kTextures, needs);
  std::vector<std::string> kept;
  for (size_t i = 0; i < kTextures.size(); ++i) {
    // Whatever is not plainly unused is kept, unknown included, as a map that was not read may
    // name it. Here that leaves out LONELY alone.
    if (before.texture_status(i) != UseStatus::unused) kept.push_back(kTextures[i]);
  }
  EXPECT_EQ(kept, (std::vector<std::string>{"AASHITTY", "STARTAN3", "BIGDOOR2", "STEP6", "SKY1", "SKY2",
                                            "SKY3", "SW1X", "SW2X"}));
  // The same maps with the shorter list. Nothing may stop now, the switches must still be found by
  // name, and no texture may have become unused, so a second round of removal would take nothing
  // more.
  const MapUses after = uses_of(set, kDoom2, kept, needs);
  EXPECT_EQ(after.stopping(), 0u);
  for (const GameNames::Need& need : needs) EXPECT_TRUE(after.texture_number(need.name).has_value());
  for (size_t i = 0; i < kept.size(); ++i) EXPECT_NE(after.texture_status(i), UseStatus::unused) << kept[i];
}

}  // namespace
}  // namespace keldrave
