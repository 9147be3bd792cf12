/*
 * Checks how flats are numbered for each game target, how switch and animation lists are built in
 * or read from lumps, and what the start-up checks then report. Most cases write a directory as
 * tuples in load order, turn it into lumps and then a flat table, and hand that with numbered
 * textures and the lists to the checks. The findings are flattened to plain text records and
 * compared whole, so their order and wording are pinned as well as their number. Expected numbers
 * follow from positions in these small directories, so adding or moving an entry in a shared
 * helper shifts them in several tests.
 */
#include "checks/start_up_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "checks/flat_table.h"
#include "checks/game_target.h"
#include "checks/start_up_lists.h"
#include "testing/bytes.h"
#include "testing/wad_builder.h"

namespace keldrave {
namespace {

// A directory of the set: each lump's name, size and file. A size of -1
// stands for a flat (4,096 bytes).
std::vector<LumpInSet> set_of(const std::vector<std::tuple<std::string, int32_t, size_t>>& lumps) {
  std::vector<LumpInSet> set;
  set.reserve(lumps.size());
  // A negative size becomes kFlatBytes, while 0 stays 0, which is what the marker lumps use.
  for (const auto& [name, size, file] : lumps)
    set.push_back({LumpName::of(name), size < 0 ? kFlatBytes : size, 0, file});
  return set;
}

// The IWAD's flats, with one of Freedoom's sub-markers inside the range.
std::vector<std::tuple<std::string, int32_t, size_t>> iwad_flats() {
  // Directory entries run from PLAYPAL at 0 to F_END at 8, with F_START at 1. Flat numbers count
  // from the entry after F_START, so F1_START is 0, FLOOR1 (entry 3) is 1 and NUKAGE1 is 2. The
  // tests below rely on these positions.
  return {{"PLAYPAL", 10752, 0}, {"F_START", 0, 0},  {"F1_START", 0, 0},
          {"FLOOR1", -1, 0},     {"NUKAGE1", -1, 0}, {"NUKAGE2", -1, 0},
          {"NUKAGE3", -1, 0},    {"F1_END", 0, 0},   {"F_END", 0, 0}};
}

std::vector<std::tuple<std::string, int32_t, size_t>> with(
    std::vector<std::tuple<std::string, int32_t, size_t>> set,
    const std::vector<std::tuple<std::string, int32_t, size_t>>& more) {
  // The additions go after the existing entries, as a later file's lumps do in the set. Their
  // place matters because the last marker and the last lump of a name win. The set is taken by
  // value, so the caller's list is unchanged.
  set.insert(set.end(), more.begin(), more.end());
  return set;
}

// Gives each flat as NAME@number. Markers are dropped unless asked for, but the numbers are not
// closed up, so a gap in the result shows where a marker took a number.
std::vector<std::string> names_of(const std::vector<Flat>& flats, bool markers = false) {
  std::vector<std::string> names;
  for (const Flat& flat : flats)
    if (markers || is_flat(flat))
      names.push_back(printable_name(flat.name) + "@" + std::to_string(flat.number));
  return names;
}

TEST(GameMode, FoundFromTheMapsOfTheSet) {
  // The highest episode present decides, even when lower ones are absent: E2M1 with E4M1 is
  // ultimate. MAP01 outranks E4M1. Names in lower case count for nothing, so the last case falls
  // back to shareware.
  const std::vector<std::pair<std::vector<std::string>, GameMode>> cases = {
      {{"E1M1", "E1M9"}, GameMode::shareware},  {{"E1M1", "E2M1", "E3M1"}, GameMode::registered},
      {{"E2M1", "E4M1"}, GameMode::ultimate},   {{"E1M1", "E4M1", "MAP01"}, GameMode::commercial},
      {{"map01", "e2m1"}, GameMode::shareware},  // the game names its maps in upper case
  };
  for (const auto& [names, mode] : cases) {
    std::vector<LumpName> lumps;
    for (const std::string& name : names) lumps.push_back(LumpName::of(name));
    // Modes are compared by name so that a failure prints words, and the first map name tells
    // which case it was.
    EXPECT_EQ(game_mode_name(game_mode_of(lumps)), game_mode_name(mode)) << names.front();
  }
}

TEST(TargetMends, BoomLeavesOutTheKindsItsPortsDrawRight) {
  GameChecks checks;
  CheckedTexture texture;
  // Eleven different kinds go on one texture. Vanilla must keep the full eleven; Boom must keep
  // four, in the order they were added.
  for (CheckKind kind :
       {CheckKind::missing_patch, CheckKind::over_64k, CheckKind::medusa, CheckKind::y_origin_ignored,
        CheckKind::post_shift, CheckKind::tall_patch, CheckKind::column_offset_wraps,
        CheckKind::lump_number_wraps, CheckKind::under_128, CheckKind::taller_than_128, CheckKind::shadowed})
    texture.checks.add(kind);
  checks.textures.push_back(texture);
  // leave_out_mended edits its argument in place, so the copy has to be taken before either call.
  GameChecks vanilla = checks;
  leave_out_mended(GameTarget::vanilla, vanilla);
  EXPECT_EQ(vanilla.textures[0].checks.kinds.size(), 11u);
  leave_out_mended(GameTarget::boom, checks);
  std::vector<std::string> left;
  for (const KindFound& found : checks.textures[0].checks.kinds) left.emplace_back(kind_name(found.kind));
  EXPECT_EQ(left, (std::vector<std::string>{"missing-patch", "y-origin-ignored", "post-shift", "shadowed"}));
}

TEST(BuiltInLists, SwitchesPerModeAndTheOneAnimationTable) {
  // The counts are cumulative, since a mode takes each pair whose episode is at most its own: 19
  // for shareware, 10 more for registered, and 11 more again for commercial. Ultimate adds none to
  // registered.
  const std::vector<std::pair<GameMode, size_t>> counts = {{GameMode::shareware, 19},
                                                           {GameMode::registered, 29},
                                                           {GameMode::ultimate, 29},
                                                           {GameMode::commercial, 40}};
  for (const auto& [mode, count] : counts) {
    size_t pairs = 0;
    for (const SwitchPair& pair : built_in_switches()) pairs += pair.episode <= switch_episode(mode) ? 1 : 0;
    EXPECT_EQ(pairs, count) << game_mode_name(mode);
  }
  ASSERT_EQ(built_in_animations().size(), 22u);
  EXPECT_EQ(built_in_animations()[0],
            (AnimationDef{false, LumpName::of("NUKAGE1"), LumpName::of("NUKAGE3"), 8}));
  // The first field tells textures (true) from flats (false), as the NUKAGE entry above shows.
  // Entry 14 pins a place well inside the table, so an entry lost or added before it is noticed.
  EXPECT_EQ(built_in_animations()[14],
            (AnimationDef{true, LumpName::of("FIRELAV3"), LumpName::of("FIRELAVA"), 8}));
  EXPECT_EQ(built_in_switches()[39], (SwitchPair{LumpName::of("SW1SKULL"), LumpName::of("SW2SKULL"), 3}));
}

TEST(FlatTable, VanillaTakesTheLastStartAndTheLastEndEachOnItsOwn) {
  // The IWAD alone: the sub-markers are numbered but are not flats.
  const auto iwad = set_of(iwad_flats());
  // With a single F_START the table begins at entry 2, so the sub-markers take numbers 0 and 5 and
  // the flats between them take 1 to 4.
  FlatTable alone = FlatTable::of(iwad, GameTarget::vanilla);
  EXPECT_TRUE(alone.has_range());
  EXPECT_EQ(names_of(alone.range(), true), (std::vector<std::string>{"F1_START@0", "FLOOR1@1", "NUKAGE1@2",
                                                                     "NUKAGE2@3", "NUKAGE3@4", "F1_END@5"}));
  EXPECT_EQ(alone.outside().size(), 0u);

  // A PWAD with its own F_START..F_END: the IWAD's flats are outside, found
  // by name with negative numbers.
  const auto own =
      set_of(with(iwad_flats(), {{"F_START", 0, 1}, {"MYFLAT", -1, 1}, {"NUKAGE2", -1, 1}, {"F_END", 0, 1}}));
  // The second F_START is entry 9, so number 0 is entry 10, MYFLAT. Earlier lumps count back from
  // there: FLOOR1 at entry 3 is 3 - 10 = -7, and PLAYPAL at entry 0 is -10.
  FlatTable hidden = FlatTable::of(own, GameTarget::vanilla);
  EXPECT_EQ(names_of(hidden.range()), (std::vector<std::string>{"MYFLAT@0", "NUKAGE2@1"}));
  EXPECT_EQ(names_of(hidden.outside()),
            (std::vector<std::string>{"FLOOR1@-7", "NUKAGE1@-6", "NUKAGE2@-5", "NUKAGE3@-4"}));
  EXPECT_EQ(hidden.number_of(LumpName::of("NUKAGE1")), -6);
  EXPECT_EQ(hidden.number_of(LumpName::of("NUKAGE2")), 1);    // the last of the name
  EXPECT_EQ(hidden.number_of(LumpName::of("PLAYPAL")), -10);  // any lump is found by name
  EXPECT_EQ(hidden.number_of(LumpName::of("nukage1")), -6);   // searched in upper case
  EXPECT_EQ(hidden.number_of(LumpName::of("GONE")), std::nullopt);

  // FF_START..F_END spans from the IWAD's F_START and hides nothing.
  const auto added = set_of(with(iwad_flats(), {{"FF_START", 0, 1}, {"MYFLAT", -1, 1}, {"F_END", 0, 1}}));
  // FF_START is not taken for F_START, so the range still begins at entry 2 but now runs to the
  // later F_END at entry 11. MYFLAT is entry 10, hence number 8; the numbers 5, 6 and 7 belong to
  // F1_END, the first F_END and FF_START.
  FlatTable spanned = FlatTable::of(added, GameTarget::vanilla);
  EXPECT_EQ(names_of(spanned.range()),
            (std::vector<std::string>{"FLOOR1@1", "NUKAGE1@2", "NUKAGE2@3", "NUKAGE3@4", "MYFLAT@8"}));
  EXPECT_EQ(spanned.outside().size(), 0u);

  // No F_END at all, and an F_END before the F_START.
  EXPECT_FALSE(
      FlatTable::of(set_of({{"F_START", 0, 0}, {"FLOOR1", -1, 0}}), GameTarget::vanilla).has_range());
  // Both markers exist here, but the range would begin at entry 2 and end before entry 0, so their
  // order has to be checked and not just their presence.
  EXPECT_FALSE(FlatTable::of(set_of({{"F_END", 0, 0}, {"F_START", 0, 0}}), GameTarget::vanilla).has_range());
}

TEST(FlatTable, BoomMergesEveryRangeAndFindsFlatsInItAlone) {
  // File 1 has a closed range and then a loose flat. File 2 opens with a lower-case f_start and
  // closes with FF_END, which Boom accepts as a pair; its ff_start opens nothing, so AFTER stays
  // outside.
  const auto own = set_of(with(iwad_flats(), {{"F_START", 0, 1},
                                              {"MYFLAT", -1, 1},
                                              {"F_END", 0, 1},
                                              {"LOOSE", -1, 1},
                                              {"f_start", 0, 2},
                                              {"nukage2", -1, 2},
                                              {"FF_END", 0, 2},
                                              {"ff_start", 0, 2},
                                              {"AFTER", -1, 2}}));
  FlatTable boom = FlatTable::of(own, GameTarget::boom);
  // Boom's numbers run on across the merged ranges instead of following directory distance. The
  // IWAD's six entries take 0 to 5, then MYFLAT is 6 and nukage2 is 7, with the outer markers
  // uncounted.
  EXPECT_EQ(names_of(boom.range()), (std::vector<std::string>{"FLOOR1@1", "NUKAGE1@2", "NUKAGE2@3",
                                                              "NUKAGE3@4", "MYFLAT@6", "nukage2@7"}));
  EXPECT_EQ(boom.outside().size(), 0u);
  EXPECT_EQ(boom.number_of(LumpName::of("NUKAGE2")), 7);  // the last of the name, letter case aside
  EXPECT_EQ(boom.number_of(LumpName::of("LOOSE")), std::nullopt);
  EXPECT_EQ(boom.number_of(LumpName::of("PLAYPAL")), std::nullopt);
  // A lump outside the merged ranges has no number in Boom, which the table shows as -1. Vanilla
  // below still gives one by distance: its last F_START is entry 9, so LOOSE at entry 12 is 12 -
  // 10 = 2.
  EXPECT_EQ(names_of(boom.unmarked()), (std::vector<std::string>{"LOOSE@-1", "AFTER@-1"}));
  // The 1994 game's markers are in upper case.
  EXPECT_EQ(names_of(FlatTable::of(own, GameTarget::vanilla).unmarked()),
            (std::vector<std::string>{"LOOSE@2", "nukage2@4", "AFTER@7"}));
  EXPECT_EQ(FlatTable::of(set_of(iwad_flats()), GameTarget::boom).unmarked().size(), 0u);  // not the IWAD's
  // A doubled first letter must be a capital F.
  EXPECT_EQ(boom.number_of(LumpName::of("AFTER")), std::nullopt);
}

// Textures of one file each, in the game's order.
std::vector<SetTexture> textures_of(const std::vector<std::pair<std::string, size_t>>& textures) {
  std::vector<SetTexture> set;
  set.reserve(textures.size());
  // A texture's number is its index in this list, so the order of the pairs is part of each test's
  // input.
  for (const auto& [name, file] : textures) set.push_back({LumpName::of(name), file});
  return set;
}

// Every switch of the shareware game, both textures, from file 0.
std::vector<std::pair<std::string, size_t>> shareware_switches() {
  std::vector<std::pair<std::string, size_t>> textures;
  for (const SwitchPair& pair : built_in_switches()) {
    // Episode 1 alone is kept, which leaves 19 pairs and so 38 textures numbered 0 to 37. Whatever
    // a test appends starts at number 38.
    if (pair.episode != 1) continue;
    // Off goes before on, so pair i has textures 2i and 2i + 1.
    textures.emplace_back(printable_name(pair.off), 0);
    textures.emplace_back(printable_name(pair.on), 0);
  }
  return textures;
}

// A finding reduced to what is compared as text. The texture number and directory entry are left
// out, so tests that care about them look at the finding itself.
struct Found {
  std::string kind;
  bool stops;
  std::string subject;
  std::string words;
  friend bool operator==(const Found&, const Found&) = default;
  // GoogleTest prints values through this operator when a comparison fails; without it the failure
  // would show raw bytes.
  friend std::ostream& operator<<(std::ostream& out, const Found& f) {
    return out << f.kind << (f.stops ? " stops " : " ") << f.subject << ": " << f.words;
  }
};

// Keeps the order of the findings, so comparing with a list also checks that they come by kind and
// then in list order.
std::vector<Found> found_in(const StartUpChecks& checks) {
  std::vector<Found> found;
  for (const StartUpFinding& f : checks.findings)
    found.push_back({std::string(start_up_kind_name(f.kind)), f.stops, printable_name(f.subject), f.words});
  return found;
}

// Runs the whole path from names to findings for the shareware game. The two lump faults keep
// their default of none, so a test of those faults has to call check_start_up itself.
StartUpChecks check(GameTarget target, const std::vector<std::pair<std::string, size_t>>& textures,
                    const std::vector<LumpInSet>& lumps,
                    std::span<const AnimationDef> animations = built_in_animations()) {
  // Named locals, because the checks receive the textures as a span and the flats by reference;
  // both must live until the call returns.
  const std::vector<SetTexture> set = textures_of(textures);
  const FlatTable flats = FlatTable::of(lumps, target);
  return check_start_up(target, GameMode::shareware, set, flats, {animations, built_in_switches()});
}

TEST(StartUpChecks, ACleanSetHasNoneAndItsFramesAndSwitchesAreKnown) {
  auto textures = shareware_switches();
  // These become textures 38 to 41, right after the switches.
  textures.insert(textures.end(), {{"BLODGR1", 0}, {"BLODGR2", 0}, {"BLODGR3", 0}, {"BLODGR4", 0}});
  for (GameTarget target : {GameTarget::vanilla, GameTarget::boom}) {
    StartUpChecks checks = check(target, textures, set_of(iwad_flats()));
    EXPECT_EQ(found_in(checks), std::vector<Found>{}) << target_name(target);
    ASSERT_EQ(checks.animations.size(), 2u);  // NUKAGE1..NUKAGE3, BLODGR1..BLODGR4; the rest are skipped
    // These are flat numbers, not directory entries: NUKAGE1 is entry 4 and number 2. Both targets
    // agree because one file with one range gives the same numbering either way.
    EXPECT_EQ(checks.animations[0].first, 2);
    EXPECT_EQ(checks.animations[0].last, 4);
    // One slot for each number in the range, markers included: F1_START and FLOOR1 are empty, the
    // three NUKAGE flats point to animation 0, and F1_END is empty.
    EXPECT_EQ(checks.flat_animation, (std::vector<std::optional<size_t>>{{}, {}, 0, 0, 0, {}}));
    EXPECT_EQ(checks.texture_animation[38], 1u);
    EXPECT_EQ(checks.texture_animation[41], 1u);
    EXPECT_EQ(checks.texture_switch[0], 0u);    // SW1BRCOM
    // Number 37 is the on texture of pair 18, as 2 * 18 + 1 = 37.
    EXPECT_EQ(checks.texture_switch[37], 18u);  // SW2STRTN
  }
}

TEST(StartUpChecks, AnimationsThatStopTheGameOrAnimateAnotherPack) {
  auto backward = shareware_switches();
  // BLODGR4 gets number 38 and BLODGR1 number 40, so the last frame comes before the first.
  // SLADRIP1 is there without SLADRIP3, which makes the texture side of a missing last frame.
  backward.insert(backward.end(), {{"BLODGR4", 0}, {"BLODGR2", 0}, {"BLODGR1", 0}, {"SLADRIP1", 0}});
  const auto flats_of_two =
      set_of(with(iwad_flats(), {{"FF_START", 0, 1}, {"LAVA1", -1, 1}, {"F_END", 0, 1}}));
  // Both missing last frames come before the bad cycle because findings are ordered by kind.
  // Between those two, the flats of LAVA come before the textures of SLADRIP, as in the animation
  // list.
  StartUpChecks vanilla = check(GameTarget::vanilla, backward, flats_of_two);
  EXPECT_EQ(
      found_in(vanilla),
      (std::vector<Found>{
          {"missing-last-frame", true, "LAVA4",
           "the last frame of LAVA1..LAVA4 is missing: the game stops (R_FlatNumForName: LAVA4 not found)"},
          {"missing-last-frame", true, "SLADRIP3",
           "the last frame of SLADRIP1..SLADRIP3 is missing: the game stops (R_TextureNumForName: SLADRIP3 "
           "not "
           "found)"},
          {"bad-cycle", true, "BLODGR1",
           "the last frame of BLODGR1..BLODGR4 is not after the first: the game stops (P_InitPicAnims: bad "
           "cycle from BLODGR1 to BLODGR4)"},
      }));
  // Boom's ports take their own flat for a missing last flat.
  StartUpChecks boom = check(GameTarget::boom, backward, flats_of_two);
  // An assertion and not an expectation, since the lines after it index the list. Boom reports the
  // same number of findings, but the missing flat no longer stops the game.
  ASSERT_EQ(found_in(boom).size(), 3u);
  EXPECT_EQ(found_in(boom)[0].stops, false);
  EXPECT_EQ(found_in(boom)[0].words,
            "the last frame of LAVA1..LAVA4 is missing: PrBoom+ and dsda-doom take their own \"no texture\" "
            "flat in "
            "its place, and the animation runs to it");

  // A pack's NUKAGE3 after a flat of its own: the cycle from the IWAD's
  // NUKAGE1 runs over the pack's flats; and a texture of another file
  // between two frames.
  const auto between = set_of({{"F_START", 0, 0},
                               {"NUKAGE1", -1, 0},
                               {"NUKAGE2", -1, 0},
                               {"F_END", 0, 0},
                               {"FF_START", 0, 1},
                               {"OTHER", -1, 1},
                               {"NUKAGE3", -1, 1},
                               {"F_END", 0, 1}});
  auto frames = shareware_switches();
  // BLODGR2 and BLODGR3 can be absent, because the first and last names alone are looked up and
  // the frames are whatever numbers lie between: here 38 to 40, with OTEX1 at 39.
  frames.insert(frames.end(), {{"BLODGR1", 0}, {"OTEX1", 1}, {"BLODGR4", 0}});
  // The flat cycle runs from number 0 to number 5. Its last frame, NUKAGE3, is reported too since
  // it comes from file 1, NUKAGE2 is not as it shares file 0 with the first, and the two markers
  // inside the cycle give no finding.
  const StartUpChecks foreign = check(GameTarget::vanilla, frames, between);
  EXPECT_EQ(
      found_in(foreign),
      (std::vector<Found>{
          {"foreign-frame", false, "OTHER",
           "is a frame of NUKAGE1..NUKAGE3 from another file than its first frame: the game animates it in "
           "the cycle"},
          {"foreign-frame", false, "NUKAGE3",
           "is a frame of NUKAGE1..NUKAGE3 from another file than its first frame: the game animates it in "
           "the cycle"},
          {"foreign-frame", false, "OTEX1",
           "is a frame of BLODGR1..BLODGR4 from another file than its first frame: the game animates it in "
           "the cycle"},
      }));
  EXPECT_EQ(foreign.findings[0].flat_lump, 5u);  // its entry in the set's directory
  EXPECT_EQ(foreign.findings[2].texture, 39);
}

TEST(StartUpChecks, AMissingSwitchStopsTheGameAndBoomSkipsIt) {
  auto textures = shareware_switches();
  // Index 5 is the on texture of pair 2. Its off texture SW1BRN2 keeps number 4, while every later
  // texture moves down by one.
  textures.erase(textures.begin() + 5);  // SW2BRN2
  const auto flats = set_of(iwad_flats());
  EXPECT_EQ(found_in(check(GameTarget::vanilla, textures, flats)),
            (std::vector<Found>{{"switch-missing", true, "SW2BRN2",
                                 "switch texture SW2BRN2 is missing: the game stops as it starts "
                                 "(R_TextureNumForName: SW2BRN2 not found)"}}));
  StartUpChecks boom = check(GameTarget::boom, textures, flats);
  EXPECT_EQ(found_in(boom),
            (std::vector<Found>{{"switch-missing", false, "SW2BRN2",
                                 "switch texture SW2BRN2 is missing: the port warns "
                                 "(P_InitSwitchList: unknown texture SW2BRN2) and leaves the switch "
                                 "SW1BRN2/SW2BRN2 out"}}));
  EXPECT_EQ(boom.texture_switch[4], std::nullopt);  // SW1BRN2: in no switch
  // A missing texture has no number to give, so the field must stay empty instead of holding 0,
  // which is a real texture's number.
  EXPECT_EQ(boom.findings[0].texture, std::nullopt);
  // stopping() does not count a finding that is a mere warning, although the finding is still
  // listed.
  EXPECT_EQ(boom.stopping(), 0u);
}

TEST(StartUpChecks, FlatsOfTheWrongSizeTwiceOrOutsideTheRange) {
  // The second F_START hides the IWAD's flats from vanilla and starts numbering at SHORT: SHORT is
  // 0, LONG is 1 and the two MINE flats are 2 and 3. A lump that is too short stops the game; one
  // that is too long does not.
  const auto lumps = set_of(with(iwad_flats(), {{"F_START", 0, 1},
                                                {"SHORT", 4000, 1},
                                                {"LONG", 4160, 1},
                                                {"MINE", -1, 1},
                                                {"MINE", -1, 1},
                                                {"F_END", 0, 1}}));
  // No bad cycle is expected for NUKAGE, because its numbers -6 to -4 still rise.
  std::vector<Found> vanilla = found_in(check(GameTarget::vanilla, shareware_switches(), lumps));
  EXPECT_EQ(
      vanilla,
      (std::vector<Found>{
          {"flat-size", true, "SHORT", "is 4000 bytes; the game reads 4,096, past the lump's end"},
          {"flat-size", false, "LONG", "is 4160 bytes; the game reads 4,096 and leaves the rest"},
          {"flat-outside", true, "FLOOR1",
           "lies outside the game's range of flats (number -7): a map or an animation using it reads outside "
           "the game's tables"},
          {"flat-outside", true, "NUKAGE1",
           "lies outside the game's range of flats (number -6): a map or an animation using it reads outside "
           "the game's tables"},
          {"flat-outside", true, "NUKAGE2",
           "lies outside the game's range of flats (number -5): a map or an animation using it reads outside "
           "the game's tables"},
          {"flat-outside", true, "NUKAGE3",
           "lies outside the game's range of flats (number -4): a map or an animation using it reads outside "
           "the game's tables"},
          {"flat-twice", false, "MINE", "flat 2 has the name of a later flat: the game draws the later one"},
      }))
      << "the IWAD's NUKAGE1..NUKAGE3 animates, its numbers outside the range";
  std::vector<Found> boom = found_in(check(GameTarget::boom, shareware_switches(), lumps));
  ASSERT_EQ(boom.size(), 3u);  // Boom hides no flat
  // Here the IWAD's six entries come first, then SHORT at 6 and LONG at 7, so the earlier MINE is
  // 8 where vanilla had 2.
  EXPECT_EQ(boom[2], (Found{"flat-twice", false, "MINE",
                            "flat 8 has the name of a later flat: the game draws the later one"}));
  // Without markers there is one finding, named after F_START though it covers both markers.
  // FLOOR1 belongs to file 0, so it is not reported as a flat a PWAD forgot to mark.
  EXPECT_EQ(
      found_in(check(GameTarget::vanilla, shareware_switches(), set_of({{"FLOOR1", -1, 0}}))),
      (std::vector<Found>{{"no-flat-range", true, "F_START",
                           "the set has no F_START and F_END in that order: the game stops as it starts or "
                           "finds no flat"}}));
}

// Builds one ANIMATED record: a kind byte, two names of 9 bytes and a 32-bit speed, 23 bytes in
// all. The last frame's name is stored before the first's, the reverse of AnimationDef.
Bytes animated_record(int8_t kind, const std::string& last, const std::string& first, int32_t speed) {
  Bytes record{static_cast<uint8_t>(kind)};
  put_name(record, last, 9);
  put_name(record, first, 9);
  put32(record, speed);
  return record;
}

// Builds one SWITCHES record of 9 + 9 + 2 = 20 bytes. An episode of 0 makes it the terminator,
// whatever its names.
Bytes switches_record(const std::string& off, const std::string& on, int16_t episode) {
  Bytes record;
  put_name(record, off, 9);
  put_name(record, on, 9);
  put16(record, static_cast<uint16_t>(episode));
  return record;
}

Bytes joined(const std::vector<Bytes>& parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(BoomLumps, RecordsUpToTheTerminatorAndTheFaultsOfTheLump) {
  const Bytes nukage = animated_record(0, "NUKAGE3", "NUKAGE1", 8);
  const Bytes still = animated_record(1, "BLODGR4", "BLODGR1", 0);
  // The single byte 0xFF ends the list; no full record is needed after it. The record with speed 0
  // is still read as it stands, since judging the speed is left to the start-up checks.
  AnimatedLump whole = read_animated(joined({nukage, still, {0xFF}}));
  EXPECT_EQ(whole.fault, RecordsFault::none);
  EXPECT_EQ(whole.animations,
            (std::vector<AnimationDef>{{false, LumpName::of("NUKAGE1"), LumpName::of("NUKAGE3"), 8},
                                       {true, LumpName::of("BLODGR1"), LumpName::of("BLODGR4"), 0}}));
  EXPECT_EQ(read_animated(joined({nukage, still})).fault, RecordsFault::no_terminator);
  // The lump is 23 + 12 = 35 bytes, so the second record breaks off inside its names. It is
  // dropped, the whole record before it is kept, and the fault tells this from a lump that merely
  // lacks its terminator.
  AnimatedLump cut = read_animated(joined({nukage, Bytes(still.begin(), still.begin() + 12)}));
  EXPECT_EQ(cut.fault, RecordsFault::cut_short);
  EXPECT_EQ(cut.animations.size(), 1u);

  const Bytes terminator = switches_record("", "", 0);
  // The record for X and Y comes after the terminator and must not appear in the result.
  SwitchesLump switches =
      read_switches(joined({switches_record("SW1A", "SW2A", 2), terminator, switches_record("X", "Y", 1)}));
  EXPECT_EQ(switches.fault, RecordsFault::none);
  EXPECT_EQ(switches.switches, (std::vector<SwitchPair>{{LumpName::of("SW1A"), LumpName::of("SW2A"), 2}}));
  EXPECT_EQ(read_switches(switches_record("SW1A", "SW2A", 1)).fault, RecordsFault::no_terminator);
  // Unlike the one-byte end of ANIMATED, this terminator is a full record, so 19 of its 20 bytes
  // count as cut short.
  EXPECT_EQ(read_switches(Bytes(terminator.begin(), terminator.begin() + 19)).fault, RecordsFault::cut_short);

  // As the checks give them: a speed of 0, and the lump read past its end.
  auto textures = shareware_switches();
  // Numbers 38 and 39 put the last frame after the first, so the speed is the one thing wrong with
  // this animation.
  textures.insert(textures.end(), {{"BLODGR1", 0}, {"BLODGR4", 0}});
  const FlatTable flats = FlatTable::of(set_of(iwad_flats()), GameTarget::boom);
  const std::vector<SetTexture> set = textures_of(textures);
  StartUpLists lists{cut.animations, built_in_switches(), RecordsFault::cut_short, RecordsFault::none};
  // The list refers to the vector inside whole without owning it, so whole must outlive the call.
  // The fault is passed apart from the records, which lets intact records be checked together with
  // a cut-short lump.
  lists.animations = whole.animations;
  lists.animated_fault = RecordsFault::cut_short;
  std::vector<Found> found =
      found_in(check_start_up(GameTarget::boom, GameMode::shareware, set, flats, lists));
  EXPECT_EQ(
      found,
      (std::vector<Found>{
          {"speed-zero", true, "BLODGR1",
           "ANIMATED gives BLODGR1..BLODGR4 a speed of 0: the game divides by zero at a level's first tic"},
          {"records-cut-short", true, "ANIMATED",
           "ANIMATED ends inside a record of 23 bytes: the port reads the rest of it past the lump"},
      }));
}

TEST(StartUpStopWords, OneLinePerKindCountedAndAtMostEightLinesOfNames) {
  StartUpChecks checks;
  // Ninety names are more than eight lines can hold, which forces the closing count of those left
  // over.
  for (int i = 0; i < 90; ++i)
    checks.findings.push_back(
        {StartUpKind::switch_missing, true, LumpName::of("SW1T" + std::to_string(i)), "", {}, {}});
  // This finding does not stop the game and must add no line. The next one is pushed after the
  // switches but printed before them, as kinds come out in their declared order.
  checks.findings.push_back({StartUpKind::foreign_frame, false, LumpName::of("OTHER"), "", {}, {}});
  checks.findings.push_back({StartUpKind::bad_cycle, true, LumpName::of("BLODGR1"), "", {}, {}});
  for (const char* flat : {"FLOOR1", "FLOOR2"})
    checks.findings.push_back({StartUpKind::flat_outside,
                               true,
                               LumpName::of(flat),
                               "lies outside the game's range of flats (number -1): a map or an animation "
                               "using it reads outside the game's tables",
                               {},
                               {}});
  std::vector<std::string> lines = start_up_stop_words(checks);
  // Twelve lines are one for the flats, a heading and one name line for the animation, and a
  // heading with eight name lines for the switches.
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(
      lines[0],
      "keldrave: warning: 2 flats lie outside the game's range of flats (a later F_START..F_END leaves them "
      "out): a map or an animation using one reads outside the game's tables");
  // The sentence on flats is longer than 80 columns by design, so it is removed before the width
  // check at the end. The indexes below are therefore one less than in the full output.
  lines.erase(lines.begin());
  EXPECT_EQ(lines[0], "keldrave: warning: the game would stop or misbehave on 1 backward animation:");
  EXPECT_EQ(lines[1], "keldrave: BLODGR1");
  EXPECT_EQ(lines[2], "keldrave: warning: the game would stop or misbehave on 90 switches missing:");
  // This line is 79 columns wide with its trailing comma, so SW1T10 has to go to the next one.
  EXPECT_EQ(lines[3], "keldrave: SW1T0, SW1T1, SW1T2, SW1T3, SW1T4, SW1T5, SW1T6, SW1T7, SW1T8, SW1T9,");
  // The eighth and last name line must leave room for the count. It ends at SW1T64, so 65 names
  // are shown and 90 - 65 = 25 remain; one more name would pass 80 columns.
  EXPECT_EQ(lines[10], "keldrave: SW1T58, SW1T59, SW1T60, SW1T61, SW1T62, SW1T63, SW1T64, and 25 more");
  for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
}

}  // namespace
}  // namespace keldrave
