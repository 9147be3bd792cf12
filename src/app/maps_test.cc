// Whole runs of a WAD with maps, in memory: what the maps use in the
// listing and on the page, and the maps that would stop the game on
// standard error; a plain run reads none of it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "testing/run_in_memory.h"
#include "testing/wad_builder.h"

namespace keldrave {
namespace {

using Json = nlohmann::json;

std::string text_of(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// The lines of standard error that name a map of the test WAD.
std::vector<std::string> map_lines(const std::string& err) {
  std::vector<std::string> found;
  size_t at = 0;
  while (at < err.size()) {
    const size_t end = err.find('\n', at);
    const std::string line = err.substr(at, end - at);
    if (line.find("MAP0") != std::string::npos) found.push_back(line);
    at = end == std::string::npos ? err.size() : end + 1;
  }
  return found;
}

// Four textures (WALL, the placeholder; DOOR, SKY1, SKY3), flats (GRNROCK the
// view's border), and two
// maps: MAP01 names DOOR on both sides of a two-sided line, WALL on a
// one-sided one, and NOSUCH, which the game lacks, on the back side's
// lower part; MAP02's SIDEDEFS is cut 10 bytes short of its second side.
Bytes maps_wad() {
  WadBuilder wad = game_wad(
      {{{"WALL", 64, 128, {0}}, {"DOOR", 64, 128, {0}}, {"SKY1", 256, 128, {0}}, {"SKY3", 256, 128, {0}}},
       std::nullopt,
       {"P1"},
       {"P1"},
       {}});
  wad.marker("F_START").lump("FLAT1", Bytes(4096, 1)).lump("F_SKY1", Bytes(4096, 2));
  wad.lump("GRNROCK", Bytes(4096, 3)).marker("F_END");
  MapDef map;
  map.name = "MAP01";
  map.lines = {{0, 0xFFFF, 0}, {1, 2, 0}};
  map.sides = {{"-", "WALL", "-", 0}, {"DOOR", "-", "-", 0}, {"DOOR", "-", "NOSUCH", 1}};
  map.sectors = {{"FLAT1", "FLAT1"}, {"FLAT1", "F_SKY1"}};
  map.vertexes = {{0, 0}, {64, 0}};
  add_map(wad, map);
  Bytes sides = sidedefs_lump({{"-", "WALL", "-", 0}, {"-", "WALL", "-", 0}});
  sides.resize(sides.size() - 10);
  wad.marker("MAP02").marker("THINGS").lump("LINEDEFS", linedefs_lump({{0, 0xFFFF, 0}}));
  wad.lump("SIDEDEFS", sides)
      .lump("VERTEXES", vertexes_lump({{0, 0}, {64, 0}}))
      .marker("SEGS")
      .marker("SSECTORS")
      .marker("NODES");
  wad.lump("SECTORS", sectors_lump({{"FLAT1", "F_SKY1"}}));
  return wad.build();
}

TEST(Maps, TheListingSaysWhatEachMapUsesAndStandardErrorTheMapsThatStop) {
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", maps_wad());
  const RunOutcome outcome = run_in_memory(fs, {"-l", "list.json"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(
      map_lines(outcome.err),
      (std::vector<std::string>{
          "keldrave: warning: MAP02: SIDEDEFS holds 50 bytes, not a whole number of 30-byte records: the "
          "game reads 1",
          "keldrave: warning: MAP01: the game stops when MAP01 loads: no texture NOSUCH (side 2)"}));
  const Json listing = Json::parse(text_of(fs.contents("list.json")));
  EXPECT_EQ(listing["maps"], Json::parse(R"([
    {"name": "MAP01", "file": "DOOM.WAD", "format": "doom", "playable": true, "sky": "SKY1",
     "sides": 3, "sectors": 2, "faults": [],
     "stops": [{"name": "NOSUCH", "kind": "texture", "numbers": [2], "count": 1}]},
    {"name": "MAP02", "file": "DOOM.WAD", "format": "doom", "playable": true, "sky": "SKY1",
     "sides": 1, "sectors": 1, "stops": [],
     "faults": ["SIDEDEFS holds 50 bytes, not a whole number of 30-byte records: the game reads 1"]}
  ])"))
      << listing["maps"].dump(2);
  std::map<std::string, Json> uses;
  for (const Json& texture : listing["textures"]) uses[texture["name"]] = texture["uses"];
  EXPECT_EQ(uses["DOOR"], Json::parse(R"({"status": "used", "why": null, "maps":
    {"MAP01": {"sides": 2, "upper": 2, "middle": 0, "lower": 0, "two_sided": 2}}})"));
  EXPECT_EQ(uses["WALL"], Json::parse(R"({"status": "used", "why": null, "maps":
    {"MAP01": {"sides": 1, "upper": 0, "middle": 1, "lower": 0, "two_sided": 0},
     "MAP02": {"sides": 1, "upper": 0, "middle": 1, "lower": 0, "two_sided": 0}}})"));
  EXPECT_EQ(uses["SKY1"]["status"], "needed");
  EXPECT_EQ(uses["SKY1"]["why"], "sky");
  EXPECT_EQ(uses["SKY3"]["why"], "sky");  // looked up on every map of Doom II

  // A plain run reads no map and says nothing of them.
  MemoryFileSystem plain;
  plain.put("DOOM.WAD", maps_wad());
  const RunOutcome indexed = run_in_memory(plain);
  EXPECT_EQ(indexed.status, 0);
  EXPECT_TRUE(map_lines(indexed.err).empty()) << indexed.err;
}

TEST(Maps, ThePageCountsAndFiltersTheTexturesByWhatTheMapsMakeOfThem) {
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", maps_wad());
  ASSERT_EQ(run_in_memory(fs, {"-g", "page.html"}).status, 0);
  const std::string html = text_of(fs.contents("page.html"));
  EXPECT_NE(
      html.find(
          R"(<p id="maps">The maps: 2 maps, <span class="kind stop">1 stops the game as it loads</span>; )"
          R"(of the textures here, <button class="kind" data-filter="is:used">2 used</button>, )"
          R"(<button class="kind" data-filter="is:needed">2 needed</button>, )"
          R"(<button class="kind" data-filter="is:unused">0 unused</button>.)"),
      std::string::npos)
      << html.substr(0, 6000);
  EXPECT_NE(html.find(R"(data-status="used" data-maps="map01 map02")"), std::string::npos);
  EXPECT_NE(html.find(R"(<span class="uses">used by MAP01 (2 sides, 2 two-sided)</span>)"),
            std::string::npos);
  EXPECT_NE(html.find(R"(<span class="uses">needed by the game whatever the maps (sky)</span>)"),
            std::string::npos);

  // Without maps: the line says so, and the textures carry nothing of them.
  MemoryFileSystem none;
  none.put("DOOM.WAD", game_wad({{{"WALL", 64, 128, {0}}}, std::nullopt, {"P1"}, {"P1"}, {}}).build());
  ASSERT_EQ(run_in_memory(none, {"-g", "page.html"}).status, 0);
  const std::string bare = text_of(none.contents("page.html"));
  EXPECT_NE(bare.find(R"(<p id="maps">The maps: 0 maps.)"), std::string::npos);
  EXPECT_EQ(bare.find("data-status"), std::string::npos);
}

}  // namespace
}  // namespace keldrave
