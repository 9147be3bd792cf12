#include "checks/texture_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "checks/check_words.h"
#include "checks/game_checks.h"
#include "io/file.h"
#include "testing/check_cases.h"
#include "testing/memory_console.h"
#include "testing/memory_file_system.h"
#include "testing/wad_builder.h"

namespace keldrave {
namespace {

GameChecks check_wads(const std::vector<Bytes>& files, uint64_t work = check_work(1 << 20),
                      const std::function<void()>& poll = {}) {
  MemoryFileSystem fs;
  MemoryConsole console;
  Runtime runtime(fs, console);
  std::vector<std::unique_ptr<InputFile>> inputs;
  std::vector<std::unique_ptr<WadReader>> readers;
  std::vector<WadReader*> wads;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string name = "WAD" + std::to_string(i);
    fs.put(name, files[i]);
    inputs.push_back(std::make_unique<InputFile>(runtime, name));
    inputs.back()->open();
    readers.push_back(std::make_unique<WadReader>(runtime, *inputs.back()));
    wads.push_back(readers.back().get());
  }
  return check_game(wads, work, poll);
}

// "medusa 31; see-through 0-63,70", or "clean".
std::string described(const TextureChecks& checks) {
  if (checks.clean()) return "clean";
  std::string text;
  for (const KindFound& found : checks.kinds) {
    if (!text.empty()) text += "; ";
    text += kind_name(found.kind);
    for (size_t i = 0; i < found.columns.size(); ++i) {
      const ColumnRange& range = found.columns[i];
      text += (i == 0 ? " " : ",") + std::to_string(range.first);
      if (range.last != range.first) text += "-" + std::to_string(range.last);
    }
  }
  return text;
}

std::string name_of(const CheckedTexture& texture) {
  std::string name(texture.name.bytes.begin(), texture.name.bytes.end());
  return name.substr(0, name.find('\0'));
}

TEST(GameChecks, EachKindBesideItsNearestCleanCase) {
  const std::vector<CheckCase> rows = check_cases();
  for (const CheckCase& row : rows) {
    SCOPED_TRACE(row.what);
    const GameChecks checks = check_wads({wad_of(row)});
    ASSERT_TRUE(checks.complete);
    ASSERT_FALSE(checks.textures.empty());
    EXPECT_EQ(name_of(checks.textures[0]) + ": " + described(checks.textures[0].checks),
              "FIRST: never-drawn");
    std::string all;
    for (size_t i = 1; i < checks.textures.size(); ++i) {
      all +=
          (i == 1 ? "" : " / ") + name_of(checks.textures[i]) + ": " + described(checks.textures[i].checks);
    }
    EXPECT_EQ(all, row.expected);
  }
}

// Patch lumps larger together than the checks keep at hand, and larger
// each than it: each is read again when it is asked for again, and what a
// texture is found to be never comes from another patch's bytes.
TEST(GameChecks, PatchLumpsReadAgainOnceTheyAreNoLongerKept) {
  // Pictures whose every column has its own data: 320 columns of 128 rows
  // take 44 KB, 1,100 columns 150 KB; a holey one's columns are 100 rows,
  // and 1,300 of them 141 KB.
  auto picture = [](int width, int rows) {
    return picture_lump(std::vector<std::vector<PicturePost>>(static_cast<size_t>(width), {post(0, rows)}),
                        128);
  };
  const CheckCase row{"",
                      {
                          // Four lumps side by side, 176 KB: the last ones
                          // read push out the first.
                          texture("SIDE", 1280, 128, {1, 2, 3, 4}, {{0, 0}, {320, 0}, {640, 0}, {960, 0}}),
                          texture("HOLEY", 320, 128, {2}),
                          texture("SOLID", 320, 128, {1}),
                          // Two lumps each larger than all that is kept.
                          texture("HUGE", 2400, 128, {5, 6}, {{0, 0}, {1100, 0}}),
                          texture("HUGEHOLE", 1300, 128, {6}),
                          texture("SIDE2", 1280, 128, {4, 3, 2, 1}, {{0, 0}, {320, 0}, {640, 0}, {960, 0}}),
                      },
                      {{"SOLID1", picture(320, 128)},
                       {"HOLEY1", picture(320, 100)},
                       {"SOLID2", picture(320, 128)},
                       {"SOLID3", picture(320, 128)},
                       {"HUGE1", picture(1100, 128)},
                       {"HUGE2", picture(1300, 100)}},
                      ""};
  const GameChecks checks = check_wads({wad_of(row)});
  std::string all;
  for (size_t i = 1; i < checks.textures.size(); ++i) {
    all += (i == 1 ? "" : " / ") + name_of(checks.textures[i]) + ": " + described(checks.textures[i].checks);
  }
  // Past 64 KB of a lump, a column's offset wraps for the game: from column
  // 460 of 133-byte columns after a table of 4,408 bytes, from column 575 of
  // 105-byte ones after 5,208.
  EXPECT_EQ(
      all,
      "SIDE: see-through 320-639; width-wrap 1024-1279 / HOLEY: see-through 0-319; width-wrap 256-319 / "
      "SOLID: width-wrap 256-319 / HUGE: see-through 1100-2399; column-offset-wraps 460-1099,1675-2399; "
      "width-wrap 2048-2399 / HUGEHOLE: see-through 0-1299; column-offset-wraps 575-1299; width-wrap "
      "1024-1299 / SIDE2: see-through 640-959; width-wrap 1024-1279");
}

// With an IWAD, the game's directory is the IWAD's entries, then the WAD's:
// each lump the last of its name there, so the WAD's PNAMES is the one that
// the IWAD's TEXTURE2 is read with.
TEST(GameChecks, AWadInItsGame) {
  const Bytes iwad = WadBuilder()
                         .lump("TEXTURE1", texture_lump({kFirst, texture("A", 64, 128, {1})}))
                         .lump("TEXTURE2", texture_lump({texture("B", 64, 128, {1})}))
                         .lump("PNAMES", pnames_lump({"CLEAN", "P1"}))
                         .marker("P_START")
                         .lump("CLEAN", solid(64))
                         .lump("P1", solid(64))
                         .marker("P_END")
                         .build();
  const Bytes pwad =
      WadBuilder()
          .lump("TEXTURE1", texture_lump({kFirst, texture("C", 64, 128, {0}), texture("b", 64, 128, {0})}))
          .lump("PNAMES", pnames_lump({"CLEAN"}))
          .build();
  const GameChecks checks = check_wads({iwad, pwad});
  std::string all;
  for (const CheckedTexture& checked : checks.textures) {
    all += (all.empty() ? "" : " / ") + name_of(checked) + ": " + described(checked.checks);
  }
  EXPECT_EQ(all, "FIRST: never-drawn / C: clean / b: clean / B: bad-patch-index; hole 0-63; shadowed");
  EXPECT_EQ(checks.textures.at(1).file, 1u);
  EXPECT_EQ(checks.textures.at(3).file, 0u);
  EXPECT_EQ(checks.textures.at(3).lump, TextureLump::texture2);
  EXPECT_EQ(game_stop_words(checks), (std::vector<std::string>{
                                         "keldrave: warning: the game would stop or misbehave on 1 texture:",
                                         "keldrave: B (patch number 1 is outside PNAMES)",
                                     }));
}

// The warning over a game's checks, the issue's own two textures: a patch
// without a lump, and 552 composite columns of 128 rows.
TEST(GameChecks, TheWarningOfTexturesThatStopTheGame) {
  const CheckCase row{"",
                      {texture("BFALL1", 64, 128, {1}), texture("BIGTEX", 552, 128, {2, 2})},
                      {{"BFALL1_1", std::nullopt}, {"WIDE", solid(552)}},
                      ""};
  EXPECT_EQ(game_stop_words(check_wads({wad_of(row)})),
            (std::vector<std::string>{
                "keldrave: warning: the game would stop or misbehave on 2 textures:",
                "keldrave: BFALL1 (patch BFALL1_1 has no lump),",
                "keldrave: BIGTEX (composite columns take 70656 bytes, over 64 KB)",
            }));
}

// A record of WALLLIST.DAT finds its texture by its definition's offset:
// of records of one name, TEXTURE2's come first, then TEXTURE1's, each in
// table order, so entries of the tables that give one definition are told
// apart by their order.
TEST(GameChecks, ARecordFindsItsTexture) {
  Bytes texture1 = texture_lump({kFirst, texture("SAME", 64, 128, {0})});
  // A third entry of the table, pointing at SAME's definition: count 3,
  // offsets shifted by the new entry's 4 bytes.
  const int32_t first_at = 4 + 2 * 4 + 4;
  const int32_t same_at = first_at + static_cast<int32_t>(definition_bytes(kFirst).size());
  Bytes lump;
  put32(lump, 3);
  put32(lump, first_at);
  put32(lump, same_at);
  put32(lump, same_at);
  lump.insert(lump.end(), texture1.begin() + 12, texture1.end());
  // TEXTURE2, right after TEXTURE1, gives SAME's definition too.
  Bytes lump2;
  put32(lump2, 1);
  put32(lump2, same_at - static_cast<int32_t>(lump.size()));
  const Bytes wad = WadBuilder()
                        .lump("TEXTURE1", lump)
                        .lump("TEXTURE2", lump2)
                        .lump("PNAMES", pnames_lump({"CLEAN"}))
                        .marker("P_START")
                        .lump("CLEAN", solid(64))
                        .marker("P_END")
                        .build();
  const GameChecks checks = check_wads({wad});
  ASSERT_EQ(checks.textures.size(), 4u);
  const int32_t at = checks.textures[1].definition_at;
  EXPECT_EQ(checks.textures[2].definition_at, at);
  EXPECT_EQ(checks.textures[3].definition_at, at);
  EXPECT_EQ(checks.find(at, 0), &checks.textures[3]);
  EXPECT_EQ(checks.find(at, 1), &checks.textures[1]);
  EXPECT_EQ(checks.find(at, 2), &checks.textures[2]);
  EXPECT_EQ(checks.find(at, 3), nullptr);
  EXPECT_EQ(checks.find(at + 1, 0), nullptr);
  EXPECT_EQ(described(checks.textures[1].checks), "clean");
  EXPECT_EQ(described(checks.textures[2].checks), "shadowed");
  EXPECT_EQ(described(checks.textures[3].checks), "shadowed");
}

// WALLLIST.DAT's records are the WAD's textures: a texture of the IWAD whose
// definition lies at the same offset of its own file is none of them, though
// the game loads its TEXTURE2 first.
TEST(GameChecks, ARecordFindsATextureOfTheWadAlone) {
  const Bytes iwad = WadBuilder()
                         .lump("TEXTURE2", texture_lump({texture("B", 64, 128, {1})}))
                         .lump("PNAMES", pnames_lump({"CLEAN"}))
                         .marker("P_START")
                         .lump("CLEAN", solid(64))
                         .marker("P_END")
                         .build();
  const Bytes pwad = WadBuilder().lump("TEXTURE1", texture_lump({texture("A", 64, 128, {0})})).build();
  const GameChecks checks = check_wads({iwad, pwad});
  ASSERT_EQ(checks.textures.size(), 2u);
  const int32_t at = checks.textures[0].definition_at;
  EXPECT_EQ(checks.textures[1].definition_at, at);
  EXPECT_EQ(described(checks.textures[1].checks), "bad-patch-index; hole 0-63");
  EXPECT_EQ(checks.find(at, 0), &checks.textures[0]);
  EXPECT_EQ(checks.find(at, 1), nullptr);
}

// The work is bounded: the checks end where it runs out, and say so.
TEST(GameChecks, EndWhereTheWorkRunsOut) {
  const CheckCase row{"", {texture("T", 64, 128, {1}), texture("U", 64, 128, {1})}, {{"P1", solid(64)}}, ""};
  const GameChecks whole = check_wads({wad_of(row)});
  EXPECT_TRUE(whole.complete);
  EXPECT_EQ(whole.textures.size(), 3u);
  for (uint64_t work : {10, 600}) {
    const GameChecks cut = check_wads({wad_of(row)}, work);
    EXPECT_FALSE(cut.complete);
    EXPECT_LT(cut.textures.size(), 3u);
  }
}

TEST(GameChecks, APatchLumpReadAgainCostsAUnitAByte) {
  // Two lumps each larger than all that is kept, 151 KB and 142 KB, used
  // in turn by ten textures: each is read again eight times over. Their
  // first reads cost 4 units a byte, 1.17 million units, and the checks of
  // the textures about 230,000; read again at 1 a byte the rest costs 1.17
  // million, at 4 a byte it would cost 4.7 million.
  auto picture = [](int width, int rows) {
    return picture_lump(std::vector<std::vector<PicturePost>>(static_cast<size_t>(width), {post(0, rows)}),
                        128);
  };
  CheckCase row{"", {}, {{"HUGE1", picture(1100, 128)}, {"HUGE2", picture(1300, 100)}}, ""};
  for (int i = 0; i < 10; ++i)
    row.texture1.push_back(
        texture("T" + std::to_string(i), i % 2 == 0 ? 1100 : 1300, 128, {uint16_t(1 + i % 2)}));
  const GameChecks checks = check_wads({wad_of(row)}, 3500000);
  EXPECT_TRUE(checks.complete);
  EXPECT_FALSE(checks.out_of_work);
  EXPECT_EQ(checks.textures.size(), 11u);
}

TEST(GameChecks, ALookupOfAPatchLumpCostsItsTimeThoughTheLumpHasNoBytes) {
  // 300 lumps of no bytes, named in turn by each of 40 textures: more than
  // are kept, so that every one is looked up among the 256 kept and kept
  // anew, about 512 units each time, though nothing is read: 3 million
  // units reach 8 of them. Without that cost, all 40 take 100,000 units.
  CheckCase row{"", {}, {}, ""};
  std::vector<uint16_t> patches;
  for (int i = 0; i < 300; ++i) {
    std::string name = "E" + std::to_string(1000 + i);
    row.patches.push_back({name, Bytes{}});
    patches.push_back(static_cast<uint16_t>(1 + i));
  }
  for (int i = 0; i < 40; ++i) row.texture1.push_back(texture("T" + std::to_string(i), 1, 1, patches));
  const GameChecks whole = check_wads({wad_of(row)});
  EXPECT_TRUE(whole.complete);
  const GameChecks cut = check_wads({wad_of(row)}, 3000000);
  EXPECT_FALSE(cut.complete);
  EXPECT_TRUE(cut.out_of_work);
  EXPECT_EQ(cut.textures.size(), 9u);
}

// A lump of `count` entries that all name one definition, after FIRST's.
Bytes shared_lump(const TextureDef& shared, int32_t count) {
  Bytes lump;
  put32(lump, count + 1);
  const Bytes first = definition_bytes(kFirst);
  const int32_t first_at = 4 + 4 * (count + 1);
  put32(lump, first_at);
  for (int32_t i = 0; i < count; ++i) put32(lump, first_at + static_cast<int32_t>(first.size()));
  lump.insert(lump.end(), first.begin(), first.end());
  const Bytes bytes = definition_bytes(shared);
  lump.insert(lump.end(), bytes.begin(), bytes.end());
  return lump;
}

TEST(GameChecks, ADefinitionSharedByEntriesIsCheckedOnce) {
  // 1,000 entries of one definition 4,096 columns wide: checked once, its
  // columns cost 65,536 units; each entry after costs 256 and its kinds
  // copied. Checked once each, they would cost 66 million.
  const Bytes wad = WadBuilder()
                        .lump("TEXTURE1", shared_lump(texture("WIDE", 4096, 128, {0}), 1000))
                        .lump("PNAMES", pnames_lump({"CLEAN"}))
                        .marker("P_START")
                        .lump("CLEAN", solid(64))
                        .marker("P_END")
                        .build();
  size_t polls = 0;
  const GameChecks checks = check_wads({wad}, 1000000, [&] { ++polls; });
  EXPECT_TRUE(checks.complete);
  EXPECT_EQ(checks.texture_count, 1001u);
  // Ctrl-C is looked for before each entry, and once more inside the checks
  // of the definition: its columns cost 65,536 units, a look's worth.
  EXPECT_EQ(polls, 1002u);
  ASSERT_EQ(checks.textures.size(), 1001u);
  // Each entry has the definition's kinds, and its own: every one after
  // the first of its name is shadowed.
  EXPECT_EQ(described(checks.textures[1].checks), "hole 64-4095");
  for (size_t i = 2; i < checks.textures.size(); ++i) {
    ASSERT_EQ(described(checks.textures[i].checks), "hole 64-4095; shadowed") << i;
    EXPECT_EQ(checks.textures[i].number_in_lump, i);
  }
  // Every record of WALLLIST.DAT finds its own entry, in table order.
  ChecksByRecord records(checks);
  EXPECT_EQ(records.next(checks.textures[0].definition_at), &checks.textures[0]);
  for (size_t i = 1; i < checks.textures.size(); ++i)
    EXPECT_EQ(records.next(checks.textures[1].definition_at), &checks.textures[i]) << i;
  EXPECT_EQ(records.next(checks.textures[1].definition_at), nullptr);
}

TEST(GameChecks, TheTexturesOfATexture2ThatTheWorkCannotReachAreCountedAsNotChecked) {
  // TEXTURE2's 2,000 definitions and table take 72 KB, whose read costs
  // 288,000 units: more than is left once TEXTURE1 is checked.
  CheckCase row{"", {texture("T", 64, 128, {0})}, {}, ""};
  for (int i = 0; i < 2000; ++i) row.texture2.push_back(texture("U" + std::to_string(i), 1, 1, {0}));
  const GameChecks whole = check_wads({wad_of(row)});
  EXPECT_TRUE(whole.complete);
  EXPECT_EQ(whole.textures.size(), 2002u);
  const GameChecks cut = check_wads({wad_of(row)}, 150000);
  EXPECT_EQ(cut.texture_count, 2002u);
  EXPECT_EQ(cut.textures.size(), 2u);
  EXPECT_FALSE(cut.complete);
  EXPECT_TRUE(cut.out_of_work);
}

}  // namespace
}  // namespace keldrave
