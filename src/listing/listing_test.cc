// The listing of whole runs on the in-memory file system, read back with the
// JSON library as a script would: builder WADs whose every value the tests
// know, names and paths with bytes beyond ASCII, and a listing cut at its
// limit of work.
#include "listing/listing.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "fs/error_code.h"
#include "testing/run_in_memory.h"
#include "testing/text_sink.h"
#include "testing/wad_builder.h"

namespace keldrave {
namespace {

using Json = nlohmann::json;

std::string text_of(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// A texture of two overlapping patches; one of a single patch; and, in
// TEXTURE2, one with a patch that has no lump and a patch number outside
// PNAMES.
Bytes known_wad() {
  return game_wad({{{"WALL", 64, 128, {0, 1}, {{0, 0}, {32, -8}}}, {"SKY", 256, 128, {2}}},
                   std::vector<TextureDef>{{"DOOR", 64, 72, {1, 7}, {{0, 0}, {5, 6}}}},
                   {"P1", "P2", "GONE"},
                   {"P1", "P2"},
                   {}})
      .build();
}

TEST(Listing, ARunListsEveryTextureAndPatchAsTheIndexHasThem) {
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", known_wad());
  RunOutcome outcome = run_in_memory(fs, {"-l", "list.json"});
  ASSERT_EQ(outcome.status, 0) << outcome.out;
  // The patch without a lump is the run's warning, nothing of the listing.
  EXPECT_EQ(outcome.err.find("list.json"), std::string::npos) << outcome.err;
  const std::string text = text_of(fs.contents("list.json"));
  EXPECT_TRUE(text.starts_with(R"({"generator":"keldrave )" KELDRAVE_VERSION
                               R"("        ,"wad":"DOOM.WAD","iwad":null,)"))
      << text;
  Json listing = Json::parse(text);
  // The table of the kinds has a test of its own.
  EXPECT_EQ(listing["kinds"].size(), kCheckKinds);
  listing.erase("kinds");
  const Json expected = Json::parse(R"({
    "generator": "keldrave )" KELDRAVE_VERSION R"(",
    "wad": "DOOM.WAD",
    "iwad": null,
    "checks": {"checked": 3, "of": 3},
    "target": "vanilla",
    "mode": null,
    "start_up": null,
    "flats": null,
    "maps": [],
    "textures": [
      {"name": "DOOR", "lump": "TEXTURE2", "offset": 106, "width": 64, "height": 72,
       "patches": [{"name": "P2", "x": 0, "y": 0, "offset": 178, "size": 2},
                   {"name": null, "x": 5, "y": 6, "offset": null, "size": null}],
       "checks": {"bad-patch-index": [], "hole": [[0, 63]], "under-128": []},
       "unchecked": null, "missing_patches": [], "animation": null, "switch": null},
      {"name": "SKY", "lump": "TEXTURE1", "offset": 66, "width": 256, "height": 128,
       "patches": [{"name": "GONE", "x": 0, "y": 0, "offset": 0, "size": 0}],
       "checks": {"missing-patch": [], "hole": [[0, 255]]},
       "unchecked": null, "missing_patches": ["GONE"], "animation": null, "switch": null},
      {"name": "WALL", "lump": "TEXTURE1", "offset": 24, "width": 64, "height": 128,
       "patches": [{"name": "P1", "x": 0, "y": 0, "offset": 176, "size": 2},
                   {"name": "P2", "x": 32, "y": -8, "offset": 178, "size": 2}],
       "checks": {"hole": [[0, 63]], "never-drawn": []},
       "unchecked": null, "missing_patches": [], "animation": null, "switch": null}
    ],
    "patches": [
      {"name": "P1", "offset": 176, "size": 2, "used_by": ["WALL"]},
      {"name": "P2", "offset": 178, "size": 2, "used_by": ["DOOR", "WALL"]},
      {"name": "GONE", "offset": 0, "size": 0, "used_by": ["SKY"]}
    ],
    "cut": null
  })");
  EXPECT_EQ(listing, expected) << listing.dump(2);
  // Standard output and the index are those of the run without it.
  MemoryFileSystem plain;
  plain.put("DOOM.WAD", known_wad());
  RunOutcome without = run_in_memory(plain);
  EXPECT_EQ(outcome.out, without.out);
  // The patches' lumps of two bytes hold no picture: every column is a hole.
  EXPECT_EQ(outcome.err,
            without.err +
                "keldrave: warning: the game would stop or misbehave on 2 textures:\n"
                "keldrave: SKY (patch GONE has no lump), DOOR (patch number 7 is outside PNAMES)\n");
  std::map<std::string, Bytes> files = fs.files();
  files.erase("list.json");
  EXPECT_EQ(files, plain.files());
}

TEST(Listing, EachSpellingOfTheOptionWritesItAndATextureUsingAPatchTwiceIsOneUser) {
  const Bytes wad =
      game_wad({{{"TWICE", 64, 128, {0, 0}, {{0, 0}, {32, 0}}}}, std::nullopt, {"P1"}, {"P1"}, {}}).build();
  for (const std::vector<std::string>& option :
       {std::vector<std::string>{"--list", "l.json"}, {"-l", "l.json"}, {"-ll.json"}, {"--list=l.json"}}) {
    SCOPED_TRACE(option[0]);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", wad);
    ASSERT_EQ(run_in_memory(fs, option).status, 0);
    const Json listing = Json::parse(text_of(fs.contents("l.json")));
    EXPECT_EQ(listing["patches"],
              Json::parse(R"([{"name": "P1", "offset": 74, "size": 2, "used_by": ["TWICE"]}])"));
  }
}

TEST(Listing, NamesAreTheWadsBytesAndPathsUtf8OrTheirBytes) {
  // A texture name with a byte beyond ASCII, a control byte, a quote and a
  // backslash; a patch name with byte 0x80.
  const std::string texture("W\xE9\x01\"\\", 5);
  const std::string patch("P\x80", 2);
  const Bytes wad = game_wad({{{texture, 8, 8, {0}}}, std::nullopt, {patch}, {patch}, {}}).build();
  struct Case {
    std::string path;
    std::string written;  // in the document, quotes and all
  } cases[] = {
      {"w\xC3\xA4"
       "d.wad",
       "\"w\xC3\xA4"
       "d.wad\""},                                          // UTF-8: as it is
      {"d\xFFoom.wad", R"("d\u00ffoom.wad")"},              // not UTF-8: its bytes
      {"\xC3\xA4\xC3.wad", R"("\u00c3\u00a4\u00c3.wad")"},  // cut inside a character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    MemoryFileSystem fs;
    fs.put(c.path, wad);
    ASSERT_EQ(run_in_memory(fs, {"-l", "list.json", c.path}).status, 0);
    const std::string text = text_of(fs.contents("list.json"));
    EXPECT_NE(text.find(R"("wad":)" + c.written + R"(,"iwad":null)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"({"name":"W\u00e9\u0001\"\\","lump":"TEXTURE1")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"({"name":"P\u0080","x":0)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("used_by":["W\u00e9\u0001\"\\"])"), std::string::npos) << text;
    // Every byte of the document is ASCII but the valid path's.
    if (c.path != cases[0].path) {
      for (char ch : text) EXPECT_LT(static_cast<unsigned char>(ch), 0x80);
    }
    const Json listing = Json::parse(text);
    EXPECT_EQ(listing["textures"][0]["name"], "W\u00e9\u0001\"\\");
    EXPECT_EQ(listing["patches"][0]["name"], "P\u0080");
  }
}

// A WAD of `count` textures, each the same definition, which claims 32,767
// patches: reading each costs 4,096 units for the texture, 4 per byte of its
// fixed part and 4 per byte of its patches, 1,314,864, and writing it a unit
// for its one patch and 4 per byte of its 115 bytes. Within 2^28 units, 203
// of them.
Bytes costly_wad(int32_t count) {
  Bytes lump;
  put32(lump, count);
  const int32_t definition = 4 + 4 * count;
  for (int32_t i = 0; i < count; ++i) put32(lump, definition);
  put_name(lump, "BIG");
  put32(lump, 0);
  put16(lump, 64);
  put16(lump, 128);
  put32(lump, 0);
  put16(lump, 0x7FFF);
  // One patch entry: x, y, patch 0, step dir 1, colour map 0.
  for (uint16_t value : {0, 0, 0, 1, 0}) put16(lump, value);
  return WadBuilder()
      .lump("TEXTURE1", lump)
      .lump("PNAMES", pnames_lump({"P1"}))
      .marker("P_START")
      .lump("P1", {1})
      .marker("P_END")
      .build();
}

TEST(Listing, AListingCutAtItsLimitOfWorkSaysWhereItEnds) {
  struct Case {
    int32_t textures;
    std::string cut;  // the document's
    std::string err;
  } cases[] = {
      {203, "null", ""},
      {204, R"({"textures":203,"of":204})",
       "keldrave: warning: list.json lists 203 of 204 textures: the rest would take more work than this "
       "WAD's "
       "size allows\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.textures);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", costly_wad(c.textures));
    RunOutcome outcome = run_in_memory(fs, {"-l", "list.json"});
    EXPECT_EQ(outcome.status, 0);
    // The game's warning of these textures comes first; the listing's line,
    // where there is one, ends standard error.
    const size_t listing_line = outcome.err.find("keldrave: warning: list.json");
    EXPECT_EQ(listing_line == std::string::npos ? "" : outcome.err.substr(listing_line), c.err);
    const std::string text = text_of(fs.contents("list.json"));
    EXPECT_TRUE(text.ends_with("],\"cut\":" + c.cut + "}\n")) << text.substr(text.size() - 200);
    const Json listing = Json::parse(text);
    EXPECT_EQ(listing["textures"].size(), 203u);
    // The patch is there whole; its users are the textures listed, each
    // a record of its own.
    EXPECT_EQ(listing["patches"][0]["used_by"], Json(std::vector<std::string>(203, "BIG")));
  }
}

// Textures the game's checks did not reach are not called clean: 2,000
// textures of 4,096 by 128, each of one 8 by 8 patch, cost the checks 65,536
// units a texture for their columns, and their work (2^26 units for a WAD
// this small) reaches 1,015 of them. Their checks are null and say why, and
// the head counts what was checked of what the game loads, TEXTURE2's
// textures too, whether the work runs out in TEXTURE1 or in TEXTURE2.
TEST(Listing, TexturesTheChecksDidNotReachSayWhy) {
  auto textures = [](const std::string& prefix, int count) {
    std::vector<TextureDef> list;
    for (int i = 0; i < count; ++i) {
      std::string name = prefix;
      const std::string digits = std::to_string(i);
      name.append(4 - digits.size(), '0').append(digits);
      list.push_back({name, 4096, 128, {0}});
    }
    return list;
  };
  const std::vector<std::string> p1(8, std::string(8, 'a'));
  struct Case {
    const char* what;
    std::vector<TextureDef> texture1;
    std::optional<std::vector<TextureDef>> texture2;
    uint64_t checked;
    uint64_t of;
    size_t first_unchecked;  // in the listing's order, WALLLIST.DAT's
    const char* lump;        // of the textures not checked
  } cases[] = {
      {"in TEXTURE1", textures("A", 2000), std::nullopt, 1015, 2000, 1015, "TEXTURE1"},
      {"in TEXTURE2", textures("A", 10), textures("B", 2000), 1015, 2010, 1015, "TEXTURE2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WadBuilder wad = WadBuilder().lump("PLAYPAL", playpal_lump()).lump("TEXTURE1", texture_lump(c.texture1));
    if (c.texture2) wad.lump("TEXTURE2", texture_lump(*c.texture2));
    wad.lump("PNAMES", pnames_lump({"P1"})).marker("P_START").lump("P1", picture_of(p1)).marker("P_END");
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", wad.build());
    RunOutcome outcome = run_in_memory(fs, {"-l", "list.json"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.err.find("keldrave: warning: the game's rules are checked on the first " +
                               std::to_string(c.checked) + " of the " + std::to_string(c.of) + " textures"),
              std::string::npos)
        << outcome.err;
    const Json listing = Json::parse(text_of(fs.contents("list.json")));
    EXPECT_EQ(listing["checks"], Json({{"checked", c.checked}, {"of", c.of}}));
    const Json& listed = listing["textures"];
    ASSERT_EQ(listed.size(), c.of);
    size_t unchecked = 0;
    for (size_t i = 0; i < listed.size(); ++i) {
      const bool reached = i < c.first_unchecked;
      if (!reached) ++unchecked;
      EXPECT_EQ(listed[i]["checks"].is_null(), !reached) << i;
      EXPECT_EQ(listed[i]["unchecked"], reached ? Json(nullptr) : Json("work")) << i;
      if (!reached) {
        EXPECT_EQ(listed[i]["lump"], c.lump) << i;
      }
      // What the directory lacks is known all the same.
      EXPECT_EQ(listed[i]["missing_patches"], Json::array()) << i;
    }
    EXPECT_EQ(unchecked, c.of - c.checked);
    EXPECT_EQ(listed[0]["checks"],
              Json::parse(R"({"hole": [[8, 4095]], "see-through": [[0, 7]], "never-drawn": []})"))
        << listed[0].dump();
  }
}

// TEXTURE2 a second entry of TEXTURE1's lump: each definition is given by two
// records of WALLLIST.DAT, TEXTURE2's first. Each record has the checks of
// its own entry or none, wherever the work runs out: in TEXTURE1, when
// none of TEXTURE2's entries is checked, though all of them give the
// offsets of checked ones; or in TEXTURE2. The textures are the 4,096 by
// 128 ones above, of which the work checks about a thousand.
TEST(Listing, TheRecordsOfOneDefinitionHaveTheChecksOfTheirOwnEntries) {
  const Json texture1_first =
      Json::parse(R"({"hole": [[8, 4095]], "see-through": [[0, 7]], "never-drawn": []})");
  const Json texture1 = Json::parse(R"({"hole": [[8, 4095]], "see-through": [[0, 7]]})");
  const Json texture2 = Json::parse(R"({"hole": [[8, 4095]], "see-through": [[0, 7]], "shadowed": []})");
  struct Case {
    const char* what;
    int textures;  // of the lump, each given by both tables
    int checked_texture1;
    int checked_texture2;
  } cases[] = {
      {"in TEXTURE1", 1100, 1017, 0},
      {"in TEXTURE2", 600, 600, 416},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TextureDef> definitions;
    for (int i = 0; i < c.textures; ++i) {
      const std::string digits = std::to_string(i);
      definitions.push_back({"A" + std::string(4 - digits.size(), '0') + digits, 4096, 128, {0}});
    }
    const Bytes lump = texture_lump(definitions);
    WadBuilder wad = WadBuilder().lump("PLAYPAL", playpal_lump()).lump("TEXTURE1", lump);
    wad.entry("TEXTURE2", wad.offset_of(1), static_cast<int32_t>(lump.size()))
        .lump("PNAMES", pnames_lump({"P1"}))
        .marker("P_START")
        .lump("P1", picture_of(std::vector<std::string>(8, std::string(8, 'a'))))
        .marker("P_END");
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", wad.build());
    RunOutcome outcome = run_in_memory(fs, {"-l", "list.json"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const Json listing = Json::parse(text_of(fs.contents("list.json")));
    EXPECT_EQ(listing["checks"],
              Json({{"checked", c.checked_texture1 + c.checked_texture2}, {"of", 2 * c.textures}}));
    const Json& listed = listing["textures"];
    ASSERT_EQ(listed.size(), 2u * static_cast<size_t>(c.textures));
    for (int i = 0; i < c.textures; ++i) {
      SCOPED_TRACE(i);
      const Json& first = listed[2 * static_cast<size_t>(i)];       // TEXTURE2's
      const Json& second = listed[2 * static_cast<size_t>(i) + 1];  // TEXTURE1's
      ASSERT_EQ(first["name"], definitions[static_cast<size_t>(i)].name);
      ASSERT_EQ(second["name"], definitions[static_cast<size_t>(i)].name);
      if (i < c.checked_texture2) {
        EXPECT_EQ(first["checks"], texture2);
        EXPECT_EQ(first["unchecked"], nullptr);
      } else {
        EXPECT_EQ(first["checks"], nullptr);
        EXPECT_EQ(first["unchecked"], "work");
      }
      if (i < c.checked_texture1) {
        EXPECT_EQ(second["checks"], i == 0 ? texture1_first : texture1);
        EXPECT_EQ(second["unchecked"], nullptr);
      } else {
        EXPECT_EQ(second["checks"], nullptr);
        EXPECT_EQ(second["unchecked"], "work");
      }
    }
  }
}

// The table of the kinds, for scripts: whether the game stops at each, and
// whether it carries columns, with its meaning; and a texture that the game
// does not load (the WAD's second TEXTURE1 is the game's, the index lists
// its first) is not checked for that reason.
TEST(Listing, TheKindsAreATableAndATextureTheGameDoesNotLoadSaysSo) {
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", WadBuilder()
                         .lump("TEXTURE1", texture_lump({{"OLD", 8, 128, {0}}}))
                         .lump("PNAMES", pnames_lump({"P1"}))
                         .marker("P_START")
                         .lump("P1", picture_of({"a"}))
                         .marker("P_END")
                         .lump("TEXTURE1", texture_lump({{"NEW", 8, 128, {0}}}))
                         .build());
  RunOutcome outcome = run_in_memory(fs, {"-l", "list.json"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const Json listing = Json::parse(text_of(fs.contents("list.json")));
  const Json& kinds = listing["kinds"];
  std::vector<std::string> table;
  for (const auto& [name, kind] : kinds.items()) {
    table.push_back(name + (kind["stops"].get<bool>() ? " stops" : "") +
                    (kind["columns"].get<bool>() ? " columns" : ""));
  }
  EXPECT_EQ(table, (std::vector<std::string>{
                       "bad-directory stops", "bad-patch-index stops", "column-offset-wraps columns",
                       "hole columns", "lump-number-wraps columns", "medusa columns", "missing-patch stops",
                       "never-drawn", "over-64k stops", "patch-differs", "post-shift columns",
                       "see-through columns", "shadowed", "tall-patch columns", "taller-than-128",
                       "under-128", "width-wrap columns", "y-origin-ignored columns"}));
  EXPECT_EQ(kinds["over-64k"]["meaning"], "its composite columns take over 64 KB: the game stops");
  EXPECT_EQ(listing["checks"], Json::parse(R"({"checked": 1, "of": 1})"));
  ASSERT_EQ(listing["textures"].size(), 1u);
  const Json& old = listing["textures"][0];
  EXPECT_EQ(old["name"], "OLD");
  EXPECT_EQ(old["checks"], nullptr);
  EXPECT_EQ(old["unchecked"], "not-loaded");
  EXPECT_EQ(old["missing_patches"], Json::array());
}

TEST(Listing, AListingThatCannotBeWrittenIsARuntimeErrorOfItsOwnOnceTheIndexIsComplete) {
  // A listing of more than one buffer: its first write-out comes at a texture.
  const Bytes large =
      game_wad({std::vector<TextureDef>(1000, TextureDef{"T"}), std::nullopt, {"P1"}, {"P1"}, {}}).build();
  const Bytes small = known_wad();
  const MemoryFileSystem words_of;
  const std::string eio = words_of.reason(code_from_errno(EIO));
  struct Case {
    const char* what;
    const Bytes& wad;
    MemoryFileSystem::Faults faults;
    int status;
    const char* report;
    std::string err;  // the last lines
  } cases[] = {
      {"a write that fails",
       small,
       {.write = EIO},
       EIO,
       "Runtime error 005 at 0007:00F0.\r\n",
       "keldrave: cannot write l.json: " + eio +
           "\nkeldrave: l.json is incomplete; WALLLIST.DAT and PATCINDX.DAT are complete\n"},
      {"a close that fails",
       small,
       {.close = EIO},
       EIO,
       "Runtime error 005 at 0007:0100.\r\n",
       "keldrave: cannot close l.json: " + eio +
           "\nkeldrave: l.json is incomplete; WALLLIST.DAT and PATCINDX.DAT are complete\n"},
      {"a full disk at a texture",
       large,
       {.write = ENOSPC, .write_from = 1000},
       kShortWrite,
       "Runtime error 101 at 0007:00D0.\r\n",
       "keldrave: cannot write l.json: " + words_of.reason(code_from_errno(ENOSPC)) +
           " (1000 of 65757 bytes went out)\nkeldrave: l.json is incomplete; WALLLIST.DAT and PATCINDX.DAT "
           "are "
           "complete\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem plain;
    plain.put("DOOM.WAD", c.wad);
    ASSERT_EQ(run_in_memory(plain).status, 0);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", c.wad);
    fs.faults("l.json") = c.faults;
    RunOutcome outcome = run_in_memory(fs, {"-l", "l.json"});
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_TRUE(outcome.out.ends_with(c.report)) << lines(outcome.out);
    EXPECT_TRUE(outcome.err.ends_with(c.err)) << outcome.err;
    for (const char* index : {"WALLLIST.DAT", "PATCINDX.DAT"}) {
      EXPECT_EQ(fs.contents(index), plain.contents(index)) << index;
    }
  }
}

TEST(Listing, APatchTheGameDrawsFromAnotherLumpNamesItsFileAsAPath) {
  TextSink sink;
  ListingWriter writer(sink, {"pwad.wad", "d\xFFoom2.wad", ChecksCount{3, 5}});
  ListedTexture texture{
      LumpName::of("T"), "TEXTURE1", 12, 64, 128, {}, {}, std::vector{LumpName::of("P4")}, {}, {}, {}};
  texture.patches.push_back(
      {LumpName::of("P1"), 0, 0, PatchRecord{100, 20}, GameLump{"d\xFFoom2.wad", 500, 30}});
  texture.patches.push_back({LumpName::of("P2"), 8, 0, PatchRecord{120, 20}, std::nullopt});
  texture.patches.push_back({LumpName::of("P3"), 16, 0, PatchRecord{140, 20}, GameLump{"pwad.wad", 160, 40}});
  texture.patches.push_back({LumpName::of("P4"), 24, 0, PatchRecord{0, 0}, std::nullopt});
  writer.texture(texture, {});
  // A texture the checks did not reach: its checks null, and why.
  ListedTexture unchecked{LumpName::of("U"),       "TEXTURE2", 40, 8, 8, {}, kUncheckedWork,
                          std::vector<LumpName>{}, {},         {}, {}};
  writer.texture(unchecked, {});
  writer.end_textures();
  writer.finish(std::nullopt);
  const std::string text = sink.text();
  EXPECT_TRUE(
      text.starts_with(R"({"generator":"keldrave )" KELDRAVE_VERSION
                       R"("        ,"wad":"pwad.wad","iwad":"d\u00ffoom2.wad","checks":{"checked":3,"of":5},)"
                       R"("kinds":{"missing-patch":{"stops":true,"columns":false,"meaning":)"))
      << text;
  const size_t textures_at = text.find("\"textures\":[\n");
  ASSERT_NE(textures_at, std::string::npos);
  EXPECT_EQ(
      text.substr(textures_at),
      R"("textures":[)"
      "\n"
      R"({"name":"T","lump":"TEXTURE1","offset":12,"width":64,"height":128,"patches":[)"
      R"({"name":"P1","x":0,"y":0,"offset":100,"size":20,"game":{"file":"d\u00ffoom2.wad","offset":500,"size":30}},)"
      R"({"name":"P2","x":8,"y":0,"offset":120,"size":20},)"
      R"({"name":"P3","x":16,"y":0,"offset":140,"size":20,"game":{"file":"pwad.wad","offset":160,"size":40}},)"
      R"({"name":"P4","x":24,"y":0,"offset":0,"size":0}],)"
      R"("checks":{},"unchecked":null,"missing_patches":["P4"],"animation":null,"switch":null},)"
      "\n"
      R"({"name":"U","lump":"TEXTURE2","offset":40,"width":8,"height":8,"patches":[],)"
      R"("checks":null,"unchecked":"work","missing_patches":[],"animation":null,"switch":null}],"patches":[],"cut":null})"
      "\n");
  EXPECT_NO_THROW((void)Json::parse(text));
}

TEST(Listing, TheChecksOfATextureAreItsKindsAndRanges) {
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", known_wad());
  ASSERT_EQ(run_in_memory(fs).status, 0);
  MemoryConsole console;
  Runtime runtime(fs, console);
  const ChecksOf checks = [](const ListedTexture& texture, const TextureDefinition& definition) {
    EXPECT_EQ(definition.name, texture.name);
    if (texture.name != LumpName::of("WALL")) return TextureFindings{};
    return TextureFindings{{{"medusa", {{32, 63}}}, {"hole", {}}, {"see-through", {{0, 3}, {40, 40}}}},
                           {std::nullopt, GameLump{"IWAD.WAD", 500, 30}},
                           {},
                           {},
                           {},
                           {}};
  };
  int status = run_phase(runtime, [&] {
    EXPECT_FALSE(write_listing(runtime,
                               {"DOOM.WAD", "IWAD.WAD", "WALLLIST.DAT", "PATCINDX.DAT", "list.json", {}},
                               std::nullopt, checks));
  });
  ASSERT_EQ(status, 0) << console.out;
  const std::string text = text_of(fs.contents("list.json"));
  EXPECT_NE(text.find(R"("iwad":"IWAD.WAD")"), std::string::npos);
  EXPECT_NE(text.find(R"("checks":{"medusa":[[32,63]],"hole":[],"see-through":[[0,3],[40,40]]},)"),
            std::string::npos)
      << text;
  // The game's lumps go to the patches by their places.
  EXPECT_NE(text.find(R"("patches":[{"name":"P1","x":0,"y":0,"offset":176,"size":2},)"
                      R"({"name":"P2","x":32,"y":-8,"offset":178,"size":2,)"
                      R"("game":{"file":"IWAD.WAD","offset":500,"size":30}}])"),
            std::string::npos)
      << text;
  EXPECT_EQ(Json::parse(text)["textures"][0]["checks"], Json::object());
}

// The game takes each patch's lump by its PNAMES name, the last of the name
// in its directory; the index records the first after P_START. A texture of
// P2, then P1 twice, in a WAD of these lumps at these offsets: TEXTURE1 12,
// PNAMES (P1, P2) 72, P_START, P1 92 (2 bytes), P2 94 (3 bytes), P_END; and
// the IWAD: PNAMES (P1) 12, P_START, P1 24 (1 byte), Q1 25 (5 bytes), P_END.
TEST(Listing, APatchWhoseLumpTheGameTakesElsewhereNamesTheGamesLump) {
  auto wad_with = [](const std::string& after_end, const Bytes& lump) {
    WadBuilder wad;
    wad.lump("TEXTURE1", texture_lump({{"T", 8, 8, {1, 0, 0}}}))
        .lump("PNAMES", pnames_lump({"P1", "P2"}))
        .marker("P_START")
        .lump("P1", {1, 1})
        .lump("P2", {2, 2, 2})
        .marker("P_END");
    if (!after_end.empty()) wad.lump(after_end, lump);
    return wad.build();
  };
  const Bytes iwad = WadBuilder()
                         .lump("PNAMES", pnames_lump({"P1"}))
                         .marker("P_START")
                         .lump("P1", {9})
                         .lump("Q1", {8, 8, 8, 8, 8})
                         .marker("P_END")
                         .build();
  const std::string kP2 = R"({"name": "P2", "x": 0, "y": 0, "offset": 94, "size": 3})";
  const std::string kP1 = R"({"name": "P1", "x": 0, "y": 0, "offset": 92, "size": 2})";
  auto p1_drawn_from = [](const std::string& game) {
    return R"({"name": "P1", "x": 0, "y": 0, "offset": 92, "size": 2, "game": )" + game + "}";
  };
  const std::string kLastP1 = p1_drawn_from(R"({"file": "mytex.wad", "offset": 97, "size": 4})");
  struct Case {
    const char* what;
    Bytes wad;
    bool with_iwad;
    std::string patches;  // the texture's, as JSON
  } cases[] = {
      {"one lump of each name", wad_with("", {}), false, "[" + kP2 + "," + kP1 + "," + kP1 + "]"},
      {"P1 again after P_END: the game's, at each place of P1", wad_with("P1", {3, 3, 3, 3}), false,
       "[" + kP2 + "," + kLastP1 + "," + kLastP1 + "]"},
      {"an IWAD with a P1 of its own: the WAD's entries come after it", wad_with("", {}), true,
       "[" + kP2 + "," + kP1 + "," + kP1 + "]"},
      {"an IWAD, and P1 again after P_END in the WAD", wad_with("P1", {3, 3, 3, 3}), true,
       "[" + kP2 + "," + kLastP1 + "," + kLastP1 + "]"},
      // The game reads the WAD's last PNAMES, the index its first.
      {"a second PNAMES whose first name is Q1, a lump of the IWAD alone",
       wad_with("PNAMES", pnames_lump({"Q1", "P2"})), true,
       "[" + kP2 + "," + p1_drawn_from(R"({"file": "doom2.wad", "offset": 25, "size": 5})") + "," +
           p1_drawn_from(R"({"file": "doom2.wad", "offset": 25, "size": 5})") + "]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put("mytex.wad", c.wad);
    fs.put("doom2.wad", iwad);
    std::vector<std::string> args{"-l", "l.json", "mytex.wad"};
    if (c.with_iwad) args.insert(args.end(), {"--iwad", "doom2.wad"});
    RunOutcome outcome = run_in_memory(fs, args);
    ASSERT_EQ(outcome.status, 0) << outcome.out;
    const Json texture = Json::parse(text_of(fs.contents("l.json")))["textures"].at(0);
    EXPECT_EQ(texture["patches"], Json::parse(c.patches)) << texture.dump();
    EXPECT_EQ(texture["checks"].contains("patch-differs"), c.patches.find("game") != std::string::npos);
  }
}

}  // namespace
}  // namespace keldrave
