// Whole runs of a WAD with a map, in memory: where the map draws each
// texture so that its faults show, in the listing, on the page and on
// standard error, under each target.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "testing/run_in_memory.h"
#include "testing/wad_builder.h"

namespace keldrave {
namespace {

using Json = nlohmann::json;

std::string text_of(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// The last line of standard error: before it, the switches the test WAD
// lacks.
std::string last_line(const std::string& err) {
  const size_t from = err.rfind('\n', err.size() - 2);
  return from == std::string::npos ? err : err.substr(from + 1);
}

std::vector<std::string> rows_of(size_t height, const std::string& row) {
  std::vector<std::string> rows(height, row);
  return rows;
}

// Textures 16 wide: MEDUSA, of two patches over each other (every column
// composite); SHORT, 72 rows; HOLEY, whose column 3 has no pixel; CLEAN and
// the skies. MAP01's lines, each 16 long: 0 a one-sided SHORT wall 129
// tall; 1 a two-sided line whose front shows CLEAN above, HOLEY below and
// MEDUSA in the opening; 2 a one-sided wall of no texture; 3 a one-sided
// MEDUSA wall.
Bytes drawn_wad() {
  const std::string solid(16, 'a');
  std::string holey = solid;
  holey[3] = '.';
  WadBuilder wad;
  wad.lump("PLAYPAL", playpal_lump());
  wad.lump("TEXTURE1", texture_lump({{"AASHITTY", 16, 128, {0}},
                                     {"MEDUSA", 16, 128, {0, 0}},
                                     {"SHORT", 16, 72, {1}},
                                     {"HOLEY", 16, 128, {2}},
                                     {"CLEAN", 16, 128, {0}},
                                     {"SKY1", 16, 128, {0}},
                                     {"SKY3", 16, 128, {0}}}));
  wad.lump("PNAMES", pnames_lump({"P0", "P1", "P2"})).marker("P_START");
  wad.lump("P0", picture_of(rows_of(128, solid)));
  wad.lump("P1", picture_of(rows_of(72, solid)));
  wad.lump("P2", picture_of(rows_of(128, holey)));
  wad.marker("P_END");
  wad.marker("F_START").lump("FLOOR", Bytes(4096, 1)).lump("CEIL", Bytes(4096, 2));
  wad.lump("F_SKY1", Bytes(4096, 3)).marker("F_END");
  MapDef map;
  map.vertexes = {{0, 0}, {16, 0}, {32, 0}, {48, 0}, {64, 0}};
  map.lines = {{.front = 0, .from = 0, .to = 1},
               {.front = 1, .back = 2, .from = 1, .to = 2, .flags = 4},
               {.front = 3, .from = 2, .to = 3},
               {.front = 4, .from = 3, .to = 4}};
  map.sides = {{.middle = "SHORT", .sector = 0},
               {.upper = "CLEAN", .middle = "MEDUSA", .lower = "HOLEY", .sector = 0},
               {.sector = 1},
               {.sector = 1},
               {.middle = "MEDUSA", .sector = 1}};
  map.sectors = {{.floor_height = 0, .ceiling_height = 129}, {.floor_height = 16, .ceiling_height = 100}};
  add_map(wad, map);
  return wad.build();
}

std::map<std::string, Json> drawn_of(const Json& listing) {
  std::map<std::string, Json> drawn;
  for (const Json& texture : listing["textures"]) drawn[texture["name"]] = texture["drawn"];
  return drawn;
}

TEST(DrawnSoRun, TheListingAndStandardErrorSayWhereEachKindIsDrawnSo) {
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", drawn_wad());
  const RunOutcome outcome = run_in_memory(fs, {"-l", "list.json"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(last_line(outcome.err),
            "keldrave: by the maps' use: Medusa drawn on 1 side of 1 map, tutti-frutti on 1 side of 1 map, "
            "see-through on 1 side of 1 map, hall of mirrors on 1 side of 1 map\n");
  const Json listing = Json::parse(text_of(fs.contents("list.json")));
  std::map<std::string, Json> drawn = drawn_of(listing);
  EXPECT_EQ(drawn["MEDUSA"], Json::parse(R"({"medusa": [{"map": "MAP01", "line": 1, "side": "front",
    "part": "middle", "columns": [[0, 15]]}], "tutti-frutti": [], "see-through": [], "hall-of-mirrors": []})"));
  EXPECT_EQ(drawn["SHORT"]["tutti-frutti"], Json::parse(R"([{"map": "MAP01", "line": 0, "side": "front",
    "part": "middle", "rows": [[72, 127]]}])"));
  EXPECT_EQ(drawn["HOLEY"]["see-through"], Json::parse(R"([{"map": "MAP01", "line": 1, "side": "front",
    "part": "lower", "columns": [[3, 3]]}])"));
  EXPECT_EQ(drawn["CLEAN"], Json::parse(R"({"medusa": [], "tutti-frutti": [], "see-through": [],
    "hall-of-mirrors": []})"));
  EXPECT_EQ(listing["drawn_without_texture"],
            Json::parse(R"([{"map": "MAP01", "line": 2, "side": "front", "part": "middle"}])"));
  // The kinds stay true of the texture: MEDUSA is medusa, drawn so or not.
  for (const Json& texture : listing["textures"]) {
    if (texture["name"] == "MEDUSA") {
      EXPECT_TRUE(texture["checks"].contains("medusa"));
    }
  }
}

TEST(DrawnSoRun, BoomSaysOnlyTheKindsItDoesNotMend) {
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", drawn_wad());
  const RunOutcome outcome = run_in_memory(fs, {"-l", "list.json", "-g", "page.html", "--target", "boom"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // The page's head says the same kinds.
  const std::string html = text_of(fs.contents("page.html"));
  const size_t line = html.find(R"(<p id="drawn">)");
  ASSERT_NE(line, std::string::npos);
  EXPECT_EQ(
      html.substr(line, html.find('.', line) + 1 - line),
      R"(<p id="drawn">Drawn so by the maps: <button class="kind" data-filter="is:drawn-so">1 texture</button>: )"
      R"(<button class="kind" data-filter="is:see-through-drawn">see-through 1</button>, )"
      R"(<button class="kind" data-filter="is:hall-of-mirrors-drawn">hall-of-mirrors 0</button>; )"
      R"(a hall of mirrors on 1 side of no texture.)");
  EXPECT_EQ(
      last_line(outcome.err),
      "keldrave: by the maps' use: see-through on 1 side of 1 map, hall of mirrors on 1 side of 1 map\n");
  std::map<std::string, Json> drawn = drawn_of(Json::parse(text_of(fs.contents("list.json"))));
  EXPECT_EQ(drawn["MEDUSA"], Json::parse(R"({"see-through": [], "hall-of-mirrors": []})"));
  EXPECT_EQ(drawn["HOLEY"]["see-through"].size(), 1u);
}

TEST(DrawnSoRun, ThePageShowsHowOftenEachKindIsDrawnSoAndFiltersByIt) {
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", drawn_wad());
  const RunOutcome outcome = run_in_memory(fs, {"-g", "page.html"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::string html = text_of(fs.contents("page.html"));
  EXPECT_NE(
      html.find(R"(<p id="drawn">Drawn so by the maps: )"
                R"(<button class="kind" data-filter="is:drawn-so">3 textures</button>: )"
                R"(<button class="kind" data-filter="is:medusa-drawn">medusa 1</button>, )"
                R"(<button class="kind" data-filter="is:tutti-frutti-drawn">tutti-frutti 1</button>, )"
                R"(<button class="kind" data-filter="is:see-through-drawn">see-through 1</button>, )"
                R"(<button class="kind" data-filter="is:hall-of-mirrors-drawn">hall-of-mirrors 0</button>; )"
                R"(a hall of mirrors on 1 side of no texture.)"),
      std::string::npos)
      << html.substr(0, 8000);
  EXPECT_NE(html.find(R"(data-drawn="medusa-drawn">)"), std::string::npos);
  EXPECT_NE(html.find(R"(>medusa</span> <span class="drawn">drawn so on 1 side of 1 map</span>)"),
            std::string::npos);
  EXPECT_NE(
      html.find(R"(>under-128</span> <span class="drawn">(tutti-frutti) drawn so on 1 side of 1 map</span>)"),
      std::string::npos);
  EXPECT_NE(html.find("if (word === 'is:drawn-so')"), std::string::npos);
  EXPECT_NE(html.find(R"(map:NAME, is:drawn-so, is:KIND-drawn" aria-label="Filter" size="148">)"),
            std::string::npos);

  // Without maps: no line of them, and no texture drawn so.
  MemoryFileSystem none;
  none.put("DOOM.WAD",
           gallery_wad({{"WALL", 16, 16, {0}}}, {{"P0", picture_of(rows_of(16, "aaaaaaaaaaaaaaaa"))}}));
  const RunOutcome bare = run_in_memory(none, {"-g", "page.html"});
  ASSERT_EQ(bare.status, 0);
  EXPECT_EQ(bare.err.find("by the maps' use"), std::string::npos) << bare.err;
  const std::string page = text_of(none.contents("page.html"));
  EXPECT_EQ(page.find(R"(<p id="drawn">)"), std::string::npos);
  EXPECT_EQ(page.find("data-drawn="), std::string::npos);
}

// Skies 16 wide: SKY1 100 rows, SKY2 and SKY3 128, and SHORT, 72. MAP01 and
// MAP02 have the sky SKY1, MAP12 SKY2; MAP01's ceiling and MAP12's floor
// are the sky, MAP02 has no sky sector; MAP01 has a one-sided SHORT wall
// 129 tall.
Bytes sky_wad() {
  const std::string solid(16, 'a');
  WadBuilder wad;
  wad.lump("PLAYPAL", playpal_lump());
  wad.lump("TEXTURE1", texture_lump({{"AASHITTY", 16, 128, {0}},
                                     {"SHORT", 16, 72, {0}},
                                     {"CLEAN", 16, 128, {0}},
                                     {"SKY1", 16, 100, {0}},
                                     {"SKY2", 16, 128, {0}},
                                     {"SKY3", 16, 128, {0}}}));
  wad.lump("PNAMES", pnames_lump({"P0"})).marker("P_START");
  wad.lump("P0", picture_of(rows_of(128, solid))).marker("P_END");
  wad.marker("F_START").lump("FLOOR", Bytes(4096, 1)).lump("CEIL", Bytes(4096, 2));
  wad.lump("F_SKY1", Bytes(4096, 3)).marker("F_END");
  MapDef map;
  map.vertexes = {{0, 0}, {16, 0}};
  map.lines = {{.front = 0}};
  map.sides = {{.middle = "CLEAN"}};
  map.sectors = {{.ceiling = "F_SKY1"}};
  MapDef walled = map;
  walled.sides[0].middle = "SHORT";
  walled.sectors[0].ceiling_height = 129;
  add_map(wad, walled);
  map.name = "MAP02";
  map.sectors[0].ceiling = "CEIL";
  add_map(wad, map);
  map.name = "MAP12";
  map.sectors[0].floor = "F_SKY1";
  add_map(wad, map);
  return wad.build();
}

TEST(DrawnSoRun, ASkyUnder128RowsIsTuttiFruttiOnTheMapsThatDrawTheSky) {
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", sky_wad());
  const RunOutcome outcome = run_in_memory(fs, {"-l", "list.json", "-g", "page.html"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(
      last_line(outcome.err),
      "keldrave: by the maps' use: Medusa drawn on 0, tutti-frutti on 1 side of 1 map and as the sky of "
      "1 map, see-through on 0, hall of mirrors on 0\n");
  std::map<std::string, Json> drawn = drawn_of(Json::parse(text_of(fs.contents("list.json"))));
  EXPECT_EQ(drawn["SKY1"]["tutti-frutti"],
            Json::parse(R"([{"map": "MAP01", "part": "sky", "rows": [[100, 127]]}])"));
  EXPECT_EQ(drawn["SKY2"]["tutti-frutti"], Json::array());
  EXPECT_EQ(drawn["SHORT"]["tutti-frutti"].size(), 1u);
  const std::string html = text_of(fs.contents("page.html"));
  EXPECT_NE(html.find(R"(<button class="kind" data-filter="is:drawn-so">2 textures</button>: )"
                      R"(<button class="kind" data-filter="is:medusa-drawn">medusa 0</button>, )"
                      R"(<button class="kind" data-filter="is:tutti-frutti-drawn">tutti-frutti 2</button>)"),
            std::string::npos);
  EXPECT_NE(
      html.find(
          R"(>under-128</span> <span class="drawn">(tutti-frutti) drawn so as the sky of 1 map</span>)"),
      std::string::npos);
  EXPECT_NE(
      html.find(R"(>under-128</span> <span class="drawn">(tutti-frutti) drawn so on 1 side of 1 map</span>)"),
      std::string::npos);

  // Boom draws a sky by its own height: nothing of it.
  const RunOutcome boom = run_in_memory(fs, {"-l", "boom.json", "--target", "boom"});
  ASSERT_EQ(boom.status, 0) << boom.err;
  EXPECT_EQ(last_line(boom.err), "keldrave: by the maps' use: see-through on 0, hall of mirrors on 0\n");
  EXPECT_EQ(drawn_of(Json::parse(text_of(fs.contents("boom.json"))))["SKY1"],
            Json::parse(R"({"see-through": [], "hall-of-mirrors": []})"));
}

// With --compare, both stand side by side: the maps' line, then the
// changes' on standard error; each texture's drawn beside its change in the
// listing; both head lines on the page.
TEST(DrawnSoRun, TheDrawnFindingsStandBesideTheChangesOfACompare) {
  MemoryFileSystem fs;
  fs.put("old.wad", drawn_wad());
  fs.put("DOOM.WAD", drawn_wad());
  const RunOutcome outcome = run_in_memory(fs, {"-l", "list.json", "-g", "page.html", "-c", "old.wad"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_TRUE(outcome.err.ends_with(
      "keldrave: by the maps' use: Medusa drawn on 1 side of 1 map, tutti-frutti on 1 side of 1 map, "
      "see-through on 1 side of 1 map, hall of mirrors on 1 side of 1 map\n"
      "keldrave: against old.wad: 0 changed, 0 added, 0 removed, 0 renamed, 7 unchanged; 0 regressed, "
      "see the page\n"))
      << outcome.err;
  const Json listing = Json::parse(text_of(fs.contents("list.json")));
  EXPECT_EQ(listing["compare"]["counts"]["unchanged"], 7);
  EXPECT_EQ(listing["drawn_without_texture"].size(), 1u);
  for (const Json& texture : listing["textures"]) {
    if (texture["name"] != "MEDUSA") continue;
    EXPECT_EQ(texture["change"]["kind"], "unchanged");
    EXPECT_EQ(texture["drawn"]["medusa"].size(), 1u);
  }
  const std::string html = text_of(fs.contents("page.html"));
  EXPECT_NE(html.find(R"(<p id="drawn">Drawn so by the maps: )"), std::string::npos);
  EXPECT_NE(html.find(R"(<p id="compare">Against old.wad: )"), std::string::npos);
  EXPECT_NE(html.find(R"(data-drawn="medusa-drawn")"), std::string::npos);
  EXPECT_NE(html.find(R"(data-change="unchanged")"), std::string::npos);
}

}  // namespace
}  // namespace keldrave
