// Whole runs with --compare: an earlier version of the WAD in its place in
// the same set, whose changes the page, the listing and standard error
// show; the index files, standard output and the status stay those of the
// run without it.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/run.h"
#include "fs/error_code.h"
#include "testing/memory_console.h"
#include "testing/run_in_memory.h"
#include "testing/wad_builder.h"

namespace keldrave {
namespace {

using Json = nlohmann::ordered_json;

std::string text_of(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// The old release: SAME, REDRAWN (P1), GONE and OLDNAME; the new one keeps
// SAME, draws REDRAWN's top right pixel anew (P1 is drawn anew), has no
// GONE, names OLDNAME's picture NEWNAME, and adds BROKEN, whose patch has
// no lump: the game stops on it.
Bytes old_release() {
  return gallery_wad({{"SAME", 2, 2, {1}},
                      {"REDRAWN", 2, 2, {0}},
                      {"GONE", 2, 2, {1}, {{1, 0}}},
                      {"OLDNAME", 2, 2, {1}, {{0, 1}}}},
                     {{"P1", picture_of({"ab", "cd"})}, {"P2", picture_of({"xy", "zw"})}});
}
Bytes new_release() {
  return gallery_wad(
      {{"SAME", 2, 2, {1}}, {"REDRAWN", 2, 2, {0}}, {"NEWNAME", 2, 2, {1}, {{0, 1}}}, {"BROKEN", 2, 2, {2}}},
      {{"P1", picture_of({"ae", "cd"})}, {"P2", picture_of({"xy", "zw"})}, {"NOLUMP", std::nullopt}});
}

TEST(CompareRun, EachChangeOnThePageInTheListingAndOnStandardError) {
  MemoryFileSystem fs;
  fs.put("old.wad", old_release());
  fs.put("new.wad", new_release());
  const RunOutcome plain = run_in_memory(fs, {"new.wad"});
  const Bytes walls = fs.contents("WALLLIST.DAT");
  const Bytes index = fs.contents("PATCINDX.DAT");
  const RunOutcome run =
      run_in_memory(fs, {"-g", "page.html", "--compare", "old.wad", "-l", "list.json", "new.wad"});
  // The index, the transcript and the status are the run's without it.
  EXPECT_EQ(run.status, plain.status);
  EXPECT_EQ(run.out, plain.out);
  EXPECT_EQ(fs.contents("WALLLIST.DAT"), walls);
  EXPECT_EQ(fs.contents("PATCINDX.DAT"), index);
  EXPECT_TRUE(
      run.err.ends_with("keldrave: against old.wad: 1 changed, 1 added, 1 removed, 1 renamed, 1 unchanged; "
                        "1 regressed, see the page\n"))
      << run.err;

  const Json listing = Json::parse(text_of(fs.contents("list.json")));
  EXPECT_EQ(
      listing["compare"].dump(),
      R"({"old":"old.wad","palette_changed":false,"complete":true,"counts":{"changed":1,"added":1,"removed":1,"renamed":1,)"
      R"("unchanged":1,"regressed":1},"flats":null})");
  std::map<std::string, std::string> changes;
  for (const Json& texture : listing["textures"]) changes[texture["name"]] = texture["change"].dump();
  EXPECT_EQ(changes["SAME"],
            R"({"kind":"unchanged","size":false,"patches":false,"pixels":0,"box":null,"gained":[],"lost":[],)"
            R"("regressed":false})");
  EXPECT_EQ(
      changes["REDRAWN"],
      R"({"kind":"changed","size":false,"patches":false,"pixels":1,"box":[1,0,1,0],"gained":[],"lost":[],)"
      R"("regressed":false})");
  EXPECT_EQ(
      changes["NEWNAME"],
      R"({"kind":"renamed","was":"OLDNAME","size":false,"patches":false,"pixels":0,"box":null,"gained":[],)"
      R"("lost":[],"regressed":false})");
  EXPECT_EQ(changes["BROKEN"], R"({"kind":"added","regressed":true})");
  EXPECT_EQ(
      listing["removed"].dump(),
      R"([{"name":"GONE","lump":"TEXTURE1","offset":)" +
          std::to_string(listing["removed"][0]["offset"].get<int>()) +
          R"(,"width":2,"height":2,"patches":[{"name":"P2","x":1,"y":0}],"checks":{"hole":[[0,0]],"under-128":[]}}])");

  const std::string page = text_of(fs.contents("page.html"));
  EXPECT_NE(page.find("<body data-compare>"), std::string::npos);
  EXPECT_NE(
      page.find(R"(Against old.wad: <button class="change" data-filter="is:different">every change</button> )"
                R"(<button class="change" data-filter="is:changed">1 changed</button>, )"
                R"(<button class="change" data-filter="is:added">1 added</button>, )"
                R"(<button class="change" data-filter="is:removed">1 removed</button>, )"
                R"(<button class="change" data-filter="is:renamed">1 renamed</button>, )"
                R"(<button class="change" data-filter="is:unchanged">1 unchanged</button>, )"
                R"(<button class="change" data-filter="is:regressed">1 regressed</button>. )"),
      std::string::npos);
  // Each figure says its change; REDRAWN's has the old image beside and the
  // changed pixel over the new; GONE is drawn from the old version.
  for (
      const char* figure :
      {R"(data-name="same" data-patches="p2" data-kinds="under-128 never-drawn" data-change="unchanged")",
       R"(data-name="redrawn" data-patches="p1" data-kinds="under-128" data-change="changed")",
       R"(data-name="newname" data-patches="p2" data-kinds="y-origin-ignored under-128" data-change="renamed")",
       R"(class="marked stops regressed" data-change="added")",
       R"(data-name="gone" data-patches="p2" data-kinds="hole under-128" data-change="removed")",
       // Its checks are the old version's, as the listing's are.
       R"(<span class="kind" data-columns="0" title="columns that no patch covers)",
       // The head counts the new version's textures alone.
       R"(never-drawn 1</button>; 0 clean. )",
       R"(<img class="old" data-old="REDRAWN" alt="REDRAWN before" width="2" height="2")",
       R"(<img class="changed-pixels" data-changed="REDRAWN")",
       R"(<div class="changed-box" style="--x:1;--y:0;--n:1;--m:1">)",
       R"(<span class="change">renamed</span> <span class="what">was OLDNAME</span>)",
       R"(<span class="change">changed</span> <span class="what">1 pixels changed in (1, 0)-(1, 0)</span>)",
       R"(<b>GONE</b> 2&times;2, TEXTURE1 of the old version)",
       // The filter's placeholder names the words of the changes.
       R"(is:unchanged, is:regressed, is:different" aria-label="Filter" size="208">)"}) {
    EXPECT_NE(page.find(figure), std::string::npos) << figure;
  }
  EXPECT_EQ(page.find(R"(data-old="SAME")"), std::string::npos);
}

// A texture cut short: the changed pixels and their box are those over the
// new picture; none when only the rows it lost changed.
TEST(CompareRun, TheChangedBoxOfATextureCutShortLiesOverTheNewPicture) {
  const std::vector<std::string> rows = {"ab", "cd", "ef", "gh"};
  const struct {
    const char* what;
    std::vector<std::string> new_rows;
    std::string box;  // none: no changed pixels drawn
  } cases[] = {
      {"the same top rows", {"ab", "cd"}, ""},
      {"a pixel of them drawn anew",
       {"ab", "cx"},
       R"(<div class="changed-box" style="--x:1;--y:1;--n:1;--m:1">)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put("old.wad", gallery_wad({{"CUT", 2, 4, {0}}}, {{"P1", picture_of(rows)}}));
    fs.put("new.wad", gallery_wad({{"CUT", 2, 2, {0}}}, {{"P1", picture_of(c.new_rows)}}));
    ASSERT_EQ(run_in_memory(fs, {"-g", "page.html", "-c", "old.wad", "new.wad"}).status, 0);
    const std::string page = text_of(fs.contents("page.html"));
    EXPECT_NE(
        page.find(
            R"(data-name="cut" data-patches="p1" data-kinds="under-128 never-drawn" data-change="changed")"),
        std::string::npos);
    if (c.box.empty()) {
      EXPECT_EQ(page.find("changed-box\" style"), std::string::npos);
      EXPECT_EQ(page.find(R"(<img class="changed-pixels")"), std::string::npos);
    } else {
      EXPECT_NE(page.find(c.box), std::string::npos);
    }
  }
}

// One texture and these flats between F_START and F_END.
Bytes flats_release(const std::vector<std::pair<std::string, Bytes>>& flats) {
  WadBuilder wad;
  wad.lump("PLAYPAL", playpal_lump())
      .lump("TEXTURE1", texture_lump({{"SAME", 2, 2, {0}}}))
      .lump("PNAMES", pnames_lump({"P1"}))
      .marker("P_START")
      .lump("P1", picture_of({"ab", "cd"}))
      .marker("P_END")
      .marker("F_START");
  for (const auto& [name, bytes] : flats) wad.lump(name, bytes);
  return wad.marker("F_END").build();
}

TEST(CompareRun, EachFlatsChangeInTheListingAndOnThePage) {
  const Bytes plain(4096, 7);
  Bytes dotted = plain;
  dotted[64 * 10 + 3] = 9;  // the pixel at 3, 10
  // A lump cut short: the game reads past its end (flat-size, on which it
  // stops).
  const Bytes cut(plain.begin(), plain.begin() + 4000);
  MemoryFileSystem fs;
  fs.put(
      "old.wad",
      flats_release(
          {{"FLOOR", plain}, {"DOTTY", plain}, {"CUT", plain}, {"MENDED", cut}, {"GONE", Bytes(4000, 6)}}));
  fs.put(
      "new.wad",
      flats_release(
          {{"FLOOR", plain}, {"DOTTY", dotted}, {"CUT", cut}, {"MENDED", plain}, {"ADDED", Bytes(4096, 5)}}));
  const RunOutcome run =
      run_in_memory(fs, {"-g", "page.html", "--compare", "old.wad", "-l", "list.json", "new.wad"});
  EXPECT_EQ(run.status, 0);
  // The textures' counts, then the flats'.
  EXPECT_TRUE(
      run.err.ends_with("keldrave: against old.wad: 0 changed, 0 added, 0 removed, 0 renamed, 1 "
                        "unchanged; 0 regressed; flats: 3 changed, 1 added, 1 removed, 0 renamed, 1 "
                        "unchanged; 1 regressed, see the page\n"))
      << run.err;
  // Every flat unchanged: the line is the textures' own.
  fs.put("same.wad", flats_release({{"FLOOR", plain}, {"DOTTY", dotted}}));
  fs.put("again.wad", flats_release({{"FLOOR", plain}, {"DOTTY", dotted}}));
  const RunOutcome same = run_in_memory(fs, {"-l", "same.json", "--compare", "same.wad", "again.wad"});
  EXPECT_TRUE(
      same.err.ends_with("keldrave: against same.wad: 0 changed, 0 added, 0 removed, 0 renamed, 1 "
                         "unchanged; 0 regressed\n"))
      << same.err;

  const Json listing = Json::parse(text_of(fs.contents("list.json")));
  EXPECT_EQ(listing["compare"]["flats"].dump(),
            R"({"changed":3,"added":1,"removed":1,"renamed":0,"unchanged":1,"regressed":1})");
  std::map<std::string, std::string> changes;
  for (const Json& flat : listing["flats"]) changes[flat["name"]] = flat["change"].dump();
  EXPECT_EQ(
      changes,
      (std::map<std::string, std::string>{
          {"FLOOR", R"({"kind":"unchanged","pixels":0,"box":null,"gained":[],"lost":[],"regressed":false})"},
          {"DOTTY",
           R"({"kind":"changed","pixels":1,"box":[3,10,3,10],"gained":[],"lost":[],"regressed":false})"},
          {"CUT",
           R"({"kind":"changed","pixels":96,"box":[0,62,63,63],"gained":["flat-size"],"lost":[],"regressed":true})"},
          {"MENDED",
           R"({"kind":"changed","pixels":96,"box":[0,62,63,63],"gained":[],"lost":["flat-size"],"regressed":false})"},
          {"ADDED", R"({"kind":"added","regressed":false})"},
      }));
  // A removed flat with what the start-up found in it in the old version.
  ASSERT_EQ(listing["removed_flats"].size(), 1U);
  EXPECT_EQ(listing["removed_flats"][0]["name"], "GONE");
  EXPECT_EQ(listing["removed_flats"][0]["size"], 4000);
  EXPECT_EQ(listing["removed_flats"][0]["checks"].dump(), R"(["flat-size"])");

  const std::string page = text_of(fs.contents("page.html"));
  for (
      const char* part : {
          // The top line counts both versions' textures.
          R"(<p id="summary">1 wall texture (1 in old.wad), in the order of WALLLIST.DAT;)",
          // Each count of the head counts textures and flats; the check
          // box last, so that its words run into no sentence.
          R"(every change</button> <button class="change" data-filter="is:changed">0 changed textures, 3 changed flats</button>; )"
          R"(<button class="change" data-filter="is:added">0 added textures, 1 added flat</button>; )"
          R"(<button class="change" data-filter="is:removed">0 removed textures, 1 removed flat</button>; )"
          R"(<button class="change" data-filter="is:renamed">0 renamed textures, 0 renamed flats</button>; )"
          R"(<button class="change" data-filter="is:unchanged">1 unchanged texture, 1 unchanged flat</button>; )"
          R"(<button class="change" data-filter="is:regressed">0 regressed textures, 1 regressed flat</button>. )"
          R"(<label><input type="checkbox" id="outline" checked> Outline the changed pixels</label></p>)",
          R"(<figure data-flat="floor" data-change="unchanged")",
          R"(<figure data-flat="dotty" data-change="changed")",
          R"(<img class="old" data-old="DOTTY" alt="DOTTY before" width="64" height="64")",
          R"(<span class="change">changed</span> <span class="what">1 pixels changed in (3, 10)-(3, 10)</span>)",
          R"(<figure data-flat="cut" data-kinds="flat-size" class="stops regressed" data-change="changed")",
          R"(<span class="change">changed, regressed</span> <span class="what">96 pixels changed in (0, 62)-(63, 63); gained flat-size</span>)",
          R"(<figure data-flat="mended" data-change="changed")",
          R"(<span class="what">96 pixels changed in (0, 62)-(63, 63); lost flat-size</span>)",
          R"(<figure data-flat="added" data-change="added")",
          // A removed flat with what the start-up found in it in the old
          // version.
          R"(<figure data-flat="gone" data-kinds="flat-size" class="stops" data-change="removed")",
          "<b>GONE</b> old.wad, number 4, 4000 bytes",
      }) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
  // Over each changed flat, its changed pixels and their box, as a
  // texture's; CUT's are the bytes it no longer has, though the next lump's
  // bytes in the file are those it had. The unchanged, added and removed
  // flats have no old image and no changed pixels.
  const auto figure_of = [&page](const std::string& flat) {
    const size_t at = page.find(R"(<figure data-flat=")" + flat + "\"");
    return at == std::string::npos ? std::string() : page.substr(at, page.find("</figure>", at) - at);
  };
  const struct {
    std::string flat;  // as its figure names it
    std::string name;
    std::string box;  // none: no changed pixels drawn
  } flats[] = {
      {"dotty", "DOTTY", R"(<div class="changed-box" style="--x:3;--y:10;--n:1;--m:1"></div></div></div>)"},
      {"cut", "CUT", R"(<div class="changed-box" style="--x:0;--y:62;--n:64;--m:2"></div></div></div>)"},
      {"mended", "MENDED",
       R"(<div class="changed-box" style="--x:0;--y:62;--n:64;--m:2"></div></div></div>)"},
      {"floor", "FLOOR", ""},
      {"added", "ADDED", ""},
      {"gone", "GONE", ""},
  };
  for (const auto& [flat, name, box] : flats) {
    SCOPED_TRACE(flat);
    const std::string figure = figure_of(flat);
    ASSERT_FALSE(figure.empty());
    if (box.empty()) {
      EXPECT_EQ(figure.find("data-old="), std::string::npos);
      EXPECT_EQ(figure.find("changed-pixels"), std::string::npos);
      EXPECT_EQ(figure.find("changed-box"), std::string::npos);
      continue;
    }
    const std::string picture = std::string(R"(<div class="picture"><img data-flat=")")
                                    .append(name)
                                    .append(R"(" alt=")")
                                    .append(name)
                                    .append(R"(" width="64" height="64")");
    const std::string changed = std::string(R"(<img class="changed-pixels" data-changed=")")
                                    .append(name)
                                    .append(R"(" alt="" width="64" height="64" src="data:image/png;base64,)");
    EXPECT_NE(figure.find(picture), std::string::npos);
    EXPECT_NE(figure.find(changed), std::string::npos);
    EXPECT_NE(figure.find(box), std::string::npos);
  }
}

TEST(CompareRun, ThePagesTopLineCountsTheOldVersionsTexturesToo) {
  // Three textures, the first given twice in another letter case: the
  // game loads four, of three names.
  const Bytes old_wad =
      gallery_wad({{"SAME", 2, 2, {1}}, {"same", 2, 2, {1}}, {"REDRAWN", 2, 2, {0}}, {"GONE", 2, 2, {1}}},
                  {{"P1", picture_of({"ab", "cd"})}, {"P2", picture_of({"xy", "zw"})}});
  const std::string long_name = std::string(130, 'o') + ".wad";
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    const char* line;
  } cases[] = {
      {"by WALLLIST.DAT: each name once",
       {"-g", "page.html", "-c", "old.wad", "new.wad"},
       R"(<p id="summary">4 wall textures (3 in old.wad), in the order of WALLLIST.DAT;)"},
      {"in the game's order: each texture it loads",
       {"-n", "-g", "page.html", "-c", "old.wad", "new.wad"},
       R"(<p id="summary">4 wall textures (4 in old.wad), in the game's order, TEXTURE1's then TEXTURE2's;)"},
      {"a path too long for the line",
       {"-g", "page.html", "-c", long_name, "new.wad"},
       R"(<p id="summary">4 wall textures (3 in the old version), in the order of WALLLIST.DAT;)"},
      {"without --compare",
       {"-g", "page.html", "new.wad"},
       R"(<p id="summary">4 wall textures, in the order)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put("old.wad", old_wad);
    fs.put(long_name, old_wad);
    fs.put("new.wad", new_release());
    const RunOutcome run = run_in_memory(fs, c.arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(text_of(fs.contents("page.html")).find(c.line), std::string::npos);
  }
}

TEST(CompareRun, TheSameWadAgainstItselfAndAPaletteChangeAlone) {
  MemoryFileSystem fs;
  fs.put("new.wad", new_release());
  const RunOutcome itself = run_in_memory(fs, {"-l", "list.json", "-c", "new.wad", "new.wad"});
  EXPECT_EQ(itself.status, 0);
  EXPECT_TRUE(itself.err.ends_with(
      "keldrave: against new.wad: 0 changed, 0 added, 0 removed, 0 renamed, 4 unchanged; 0 regressed\n"))
      << itself.err;
  fs.put("grey.wad", gallery_wad({{"SAME", 2, 2, {0}}}, {{"P1", picture_of({"ab", "cd"})}}, false));
  fs.put("colour.wad", gallery_wad({{"SAME", 2, 2, {0}}}, {{"P1", picture_of({"ab", "cd"})}}));
  const RunOutcome palette = run_in_memory(fs, {"-l", "list.json", "-cgrey.wad", "colour.wad"});
  EXPECT_TRUE(palette.err.ends_with(
      "keldrave: against grey.wad: the palette (PLAYPAL) changed; the textures are compared by palette "
      "index\n"
      "keldrave: against grey.wad: 0 changed, 0 added, 0 removed, 0 renamed, 1 unchanged; 0 regressed\n"))
      << palette.err;
  EXPECT_EQ(Json::parse(text_of(fs.contents("list.json")))["compare"]["palette_changed"], true);
}

TEST(CompareRun, TheOldVersionWithItsOwnIwadInTheSameSet) {
  MemoryFileSystem fs;
  // The PWAD's texture uses the IWAD's patch, which the new IWAD draws anew.
  const auto iwad = [](const char* rows) {
    return WadBuilder()
        .lump("PLAYPAL", playpal_lump())
        .lump("TEXTURE1", texture_lump({{"BASE", 2, 1, {0}}}))
        .lump("PNAMES", pnames_lump({"WALL1"}))
        .marker("P_START")
        .lump("WALL1", picture_of({rows}))
        .marker("P_END")
        .build();
  };
  fs.put("old_iwad.wad", iwad("aa"));
  fs.put("new_iwad.wad", iwad("ab"));
  Bytes pwad = gallery_wad({{"MINE", 2, 1, {0}}}, {{"WALL1", std::nullopt}}, false);
  pwad[0] = 'P';
  fs.put("mine.wad", pwad);
  const RunOutcome same_iwad =
      run_in_memory(fs, {"-n", "-l", "l.json", "-i", "new_iwad.wad", "-c", "mine.wad", "mine.wad"});
  // The PWAD's TEXTURE1 replaces the IWAD's: MINE is the one texture.
  EXPECT_TRUE(same_iwad.err.ends_with("0 changed, 0 added, 0 removed, 0 renamed, 1 unchanged; 0 regressed\n"))
      << same_iwad.err;
  const RunOutcome own_iwad = run_in_memory(fs, {"-n", "-l", "l.json", "-i", "new_iwad.wad", "-c", "mine.wad",
                                                 "--compare-iwad", "old_iwad.wad", "mine.wad"});
  EXPECT_EQ(own_iwad.status, 0);
  EXPECT_TRUE(own_iwad.err.ends_with(
      "keldrave: against mine.wad: 1 changed, 0 added, 0 removed, 0 renamed, 0 unchanged; 0 regressed\n"))
      << own_iwad.err;
}

// A damaged old version, or a damaged IWAD of it, stops the run as the same
// file given as the WAD does, naming it, before anything is written.
TEST(CompareRun, ADamagedOldVersionStopsTheRunBeforeAnythingIsWritten) {
  // One texture whose definition lies past the end of the file.
  Bytes far_texture = texture_lump({{"SAME", 2, 2, {0}}});
  far_texture[4] = 0xE8;  // 1000
  far_texture[5] = 0x03;
  struct Case {
    std::vector<std::string> args;  // besides the listing's
    Bytes bad;                      // bad.wad
    std::string err;
  } cases[] = {
      {{"-c", "bad.wad", "new.wad"},
       WadBuilder().entry("TEXTURE1", 100000000, -5).build(),
       "keldrave: bad.wad: the texture count of TEXTURE1 at offset 100000000 lies past the end of the file "
       "(28 bytes)\n"},
      {{"-c", "bad.wad", "new.wad"},
       WadBuilder().lump("TEXTURE1", far_texture).build(),
       "keldrave: bad.wad: texture 1 of TEXTURE1 at offset 1012 lies past the end of the file (" +
           std::to_string(12 + far_texture.size() + 16) + " bytes)\n"},
      // The new WAD has no TEXTURE2: the game's is the old IWAD's.
      {{"-i", "iwad.wad", "-c", "new.wad", "--compare-iwad", "bad.wad", "new.wad"},
       WadBuilder().entry("TEXTURE2", 12, 40).build(),
       "keldrave: bad.wad: texture 1 of TEXTURE2 at offset 52 lies past the end of the file (28 bytes)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    for (const bool no_index : {false, true}) {
      MemoryFileSystem fs;
      fs.put("new.wad", new_release());
      fs.put("iwad.wad", new_release());
      fs.put("bad.wad", c.bad);
      std::vector<std::string> args = c.args;
      args.insert(args.end(), {"-l", "l.json", "-g", "page.html"});
      if (no_index) args.emplace_back("-n");
      const RunOutcome run = run_in_memory(fs, args);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, no_index ? "" : "Error reading DOOM.WAD\r\n");
      EXPECT_TRUE(run.err.ends_with(
          c.err + (no_index ? "" : "keldrave: WALLLIST.DAT and PATCINDX.DAT are untouched\n")))
          << run.err;
      for (const char* file : {"WALLLIST.DAT", "PATCINDX.DAT", "TEXTURE1.DAT", "l.json", "page.html"})
        EXPECT_FALSE(fs.exists(file)) << file;
    }
  }
}

TEST(CompareRun, TheOldVersionIsOnlyReadAndMisusesAreSaid) {
  MemoryFileSystem fs;
  fs.put("old.wad", old_release());
  fs.put("new.wad", new_release());
  fs.put("junk.wad", Bytes{'J', 'U', 'N', 'K', 0, 0, 0, 0, 0, 0, 0, 0});
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"-c", "old.wad", "new.wad"},
       1,
       "keldrave: --compare shows its changes on a page or in a listing; name one with -g or -l\n"},
      {{"-c", "old.wad", "-l", "l.json", "--compare=other.wad", "new.wad"},
       1,
       "keldrave: --compare=other.wad names a second old version; keldrave compares with one, named once\n"},
      {{"-c", "old.wad", "-l", "l.json", "--compare-iwad", "a.wad", "--compare-iwad=b.wad", "new.wad"},
       1,
       "keldrave: --compare-iwad=b.wad names a second old IWAD; keldrave reads one IWAD of the old version, "
       "named once\n"},
      {{"-c", "none.wad", "-l", "l.json", "new.wad"},
       1,
       "keldrave: cannot open the old version (--compare) none.wad: No such file or directory\n"},
      {{"-c", "junk.wad", "-l", "l.json", "new.wad"},
       1,
       "keldrave: the old version (--compare) junk.wad does not begin with IWAD or PWAD: it is not a WAD\n"},
      {{"-c", "old.wad", "--compare-iwad", "none.wad", "-l", "l.json", "new.wad"},
       1,
       "keldrave: cannot open the old version's IWAD (--compare-iwad) none.wad: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const RunOutcome run = run_in_memory(fs, c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
  }
  // Named as the page, the listing, the PNG folder, standard output or
  // standard error, it is refused before anything is written, and stays as
  // it was.
  const Bytes old = fs.contents("old.wad");
  struct Refused {
    std::vector<std::string> args;
    const char* output_file;  // what standard output goes to; none for the console
    std::string err;
  } refused[] = {
      {{"-g", "old.wad", "-c", "old.wad", "new.wad"},
       nullptr,
       "keldrave: cannot create old.wad in /home/doomer/wads: it is the old version of --compare, which "
       "keldrave "
       "only reads\nkeldrave: WALLLIST.DAT and PATCINDX.DAT are untouched\n"},
      {{"-l", "old.wad", "--compare-iwad", "old.wad", "-c", "new.wad", "new.wad"},
       nullptr,
       "keldrave: cannot create old.wad in /home/doomer/wads: it is the IWAD of --compare-iwad, which "
       "keldrave "
       "only reads\nkeldrave: WALLLIST.DAT and PATCINDX.DAT are untouched\n"},
      {{"-l", "l.json", "-c", "old.wad", "new.wad"},
       "old.wad",
       "keldrave: standard output is old.wad, the old version of --compare, which keldrave never writes "
       "to\n"},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    MemoryConsole console;
    if (c.output_file != nullptr) console.output_file = c.output_file;
    const RunOutcome run = run_in_memory(fs, console, c.args);
    EXPECT_EQ(run.status, kFileInUse);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(fs.contents("old.wad"), old);
  }
}

}  // namespace
}  // namespace keldrave
