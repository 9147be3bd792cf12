/*
 * Pins the exact wording and line breaking of the warning that game_stop_words builds. Each test
 * fills a GameChecks by hand, with no game data read, and compares the returned lines with literal
 * text, so a changed word, comma or break fails here. The tests go from no warning, through the
 * reasons and ways of naming a texture, to the limits on width and lines.
 */
#include "checks/check_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace keldrave {
namespace {

// The kind and the patch names are stored apart, so both are set here: a test can clear or extend
// either one afterwards.
CheckedTexture stopping(const std::string& name, const std::vector<std::string>& missing) {
  CheckedTexture texture;
  texture.readable = true;
  texture.name = LumpName::of(name);
  for (const std::string& patch : missing) texture.checks.missing_patches.push_back(LumpName::of(patch));
  texture.checks.add(CheckKind::missing_patch);
  return texture;
}

TEST(GameStopWords, NoneWhereNoTextureStopsTheGame) {
  GameChecks checks;
  CheckedTexture medusa;
  medusa.readable = true;
  medusa.name = LumpName::of("MEDUSA");
  // Pushed whole, since this kind carries columns (0 to 3), which add() is not given.
  medusa.checks.kinds.push_back({CheckKind::medusa, {{0, 3}}});
  medusa.checks.add(CheckKind::shadowed);
  checks.textures.push_back(medusa);
  // With no texture to name, the heading line is left out too.
  EXPECT_EQ(game_stop_words(checks), std::vector<std::string>{});
}

TEST(GameStopWords, EachReasonAndTheNamesOfTextures) {
  GameChecks checks;
  // Four missing patches for a text that names three: P4 becomes "and 1 more". Names with a space
  // are quoted, as "A B" and "P 3" are.
  CheckedTexture bad = stopping("A B", {"P1", "P2", "P 3", "P4"});
  bad.checks.bad_patch_numbers = {700, -2};
  bad.checks.add(CheckKind::bad_patch_index);
  bad.checks.composite_bytes = 70656;
  bad.checks.add(CheckKind::over_64k);
  checks.textures.push_back(bad);
  CheckedTexture lost;
  lost.lump = TextureLump::texture2;
  // Counted from 0, so 4 reads as "texture 5"; the text goes by number because this texture has no
  // readable name.
  lost.number_in_lump = 4;
  lost.table_offset = 9000;
  lost.lump_size = 812;
  lost.checks.add(CheckKind::bad_directory);
  checks.textures.push_back(lost);
  CheckedTexture far = stopping("FAR", {"ONE"});
  far.readable = true;
  // One past the lump's 812 bytes. The directory kind is added before the patch numbers yet worded
  // after them: the text has its own order of reasons.
  far.table_offset = 813;
  far.lump_size = 812;
  far.checks.missing_patches.clear();
  far.checks.kinds.clear();
  far.checks.add(CheckKind::bad_directory);
  far.checks.bad_patch_numbers = {1000};
  far.checks.add(CheckKind::bad_patch_index);
  checks.textures.push_back(far);
  // A texture's entry is not broken, so a long one runs past 80 columns. The parentheses round the
  // list keep its commas from splitting the macro's arguments.
  EXPECT_EQ(
      game_stop_words(checks),
      (std::vector<std::string>{
          "keldrave: warning: the game would stop or misbehave on 3 textures:",
          "keldrave: \"A B\" (patches P1, P2, \"P 3\" and 1 more have no lump; patch numbers 700 and -2 "
          "are outside PNAMES; composite columns take 70656 bytes, over 64 KB),",
          "keldrave: texture 5 of TEXTURE2 (TEXTURE2 places its definition at 9000, past the lump's 812 "
          "bytes),",
          "keldrave: FAR (patch number 1000 is outside PNAMES; TEXTURE1 places its definition at 813, past "
          "the lump's 812 bytes)",
      }));
}

TEST(GameStopWords, EightLinesOfTexturesAtMostThenTheCountOfTheOthers) {
  GameChecks one;
  one.textures.push_back(stopping("BFALL1", {"BFALL1_1"}));
  EXPECT_EQ(game_stop_words(one), (std::vector<std::string>{
                                      "keldrave: warning: the game would stop or misbehave on 1 texture:",
                                      "keldrave: BFALL1 (patch BFALL1_1 has no lump)",
                                  }));
  GameChecks many;
  // Names T10 to T49 are equally long, so every entry with its comma takes 26 columns. Two make a
  // line of 63 and a third would make 90; 8 lines hold 16, leaving 24 of the 40.
  for (int i = 0; i < 40; ++i) many.textures.push_back(stopping("T" + std::to_string(10 + i), {"P"}));
  EXPECT_EQ(game_stop_words(many),
            (std::vector<std::string>{
                "keldrave: warning: the game would stop or misbehave on 40 textures:",
                "keldrave: T10 (patch P has no lump), T11 (patch P has no lump),",
                "keldrave: T12 (patch P has no lump), T13 (patch P has no lump),",
                "keldrave: T14 (patch P has no lump), T15 (patch P has no lump),",
                "keldrave: T16 (patch P has no lump), T17 (patch P has no lump),",
                "keldrave: T18 (patch P has no lump), T19 (patch P has no lump),",
                "keldrave: T20 (patch P has no lump), T21 (patch P has no lump),",
                "keldrave: T22 (patch P has no lump), T23 (patch P has no lump),",
                "keldrave: T24 (patch P has no lump), T25 (patch P has no lump) and 24 more",
            }));
  // Lines of exactly 80 columns, within the 8 and the last with its count.
  GameChecks full;
  // The first two entries come to 80 columns only with the closing comma counted.
  full.textures = {stopping("AAAAAAA1", {"PPPPPPPP"}), stopping("BBBBBBB2", {"Q"}), stopping("C", {"P"})};
  EXPECT_EQ(game_stop_words(full),
            (std::vector<std::string>{
                "keldrave: warning: the game would stop or misbehave on 3 textures:",
                "keldrave: AAAAAAA1 (patch PPPPPPPP has no lump), BBBBBBB2 (patch Q has no lump),",
                "keldrave: C (patch P has no lump)",
            }));
  full.textures.clear();
  // These 14 fill seven lines, so AAAA and BBB fall on the eighth, where " and 24 more" brings the
  // line to exactly 80.
  for (int i = 0; i < 14; ++i) full.textures.push_back(stopping("T" + std::to_string(10 + i), {"P"}));
  full.textures.push_back(stopping("AAAA", {"PPPP"}));
  full.textures.push_back(stopping("BBB", {"QQQ"}));
  for (int i = 0; i < 24; ++i) full.textures.push_back(stopping("U" + std::to_string(10 + i), {"P"}));
  const std::vector<std::string> counted = game_stop_words(full);
  // The heading and 8 lines. ASSERT ends the test on a mismatch, before back() could be called on
  // an empty list.
  ASSERT_EQ(counted.size(), 9u);
  EXPECT_EQ(counted.back(),
            "keldrave: AAAA (patch PPPP has no lump), BBB (patch QQQ has no lump) and 24 more");
  // As many as 8 lines hold: no count.
  many.textures.resize(16);
  std::vector<std::string> lines = game_stop_words(many);
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines.back(), "keldrave: T24 (patch P has no lump), T25 (patch P has no lump)");
}

}  // namespace
}  // namespace keldrave
