// The game's start-up as whole runs show it: flats, animations and switches
// of builder sets, for each target, on standard error and in the listing.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "checks/start_up_lists.h"
#include "fs/path.h"
#include "testing/png_file.h"
#include "testing/run_in_memory.h"
#include "testing/wad_builder.h"

namespace keldrave {
namespace {

using Json = nlohmann::ordered_json;

// Every pixel has the same palette index, so one pixel tells which flat was read. The default size
// is that of a flat of 64 by 64 pixels, one byte each.
Bytes flat(uint8_t colour, size_t size = 4096) {
  Bytes bytes(size, colour);
  return bytes;
}

// The textures of a small IWAD: every switch texture of the shareware game
// and BLODGR1..BLODGR4, all of the one patch P.
std::vector<std::string> iwad_texture_names() {
  // The order matters to tests that change names by index: the 19 switches take 0 to 37, off
  // before on, and BLODGR1 to BLODGR4 take 38 to 41.
  std::vector<std::string> names;
  for (const SwitchPair& pair : built_in_switches()) {
    // Switches of the later episodes are left out, so a set of another game mode lacks their
    // textures.
    if (pair.episode != 1) continue;
    names.push_back(printable_name(pair.off));
    names.push_back(printable_name(pair.on));
  }
  for (const char* frame : {"BLODGR1", "BLODGR2", "BLODGR3", "BLODGR4"}) names.emplace_back(frame);
  return names;
}

Bytes texture1_of(const std::vector<std::string>& names) {
  std::vector<TextureDef> textures;
  textures.reserve(names.size());
  // Each texture is 8 by 8 pixels and uses patch 0, which is P, the one name that with_textures
  // puts in PNAMES.
  for (const std::string& name : names) textures.push_back({name, 8, 8, {0}});
  return texture_lump(textures);
}

// A PWAD's texture lumps: its TEXTURE1 of these names, and the IWAD's
// PNAMES, for the index.
WadBuilder& with_textures(WadBuilder& wad, const std::vector<std::string>& names) {
  return wad.lump("TEXTURE1", texture1_of(names)).lump("PNAMES", pnames_lump({"P"}));
}

// The IWAD: the textures, a map of the given name, and its flats with one
// of Freedoom's sub-markers among them.
Bytes iwad(const std::string& map = "E1M1") {
  // Between F_START and F_END lie six entries, numbered from 0: F1_START is 0, FLOOR1 is 1, the
  // three NUKAGE flats are 2 to 4 and F1_END is 5. The flat numbers expected in the tests rest on
  // this order.
  WadBuilder wad;
  wad.lump("PLAYPAL", playpal_lump()).marker(map);
  with_textures(wad, iwad_texture_names())
      .marker("P_START")
      .lump("P", picture_of(std::vector<std::string>(8, "aaaaaaaa")))
      .marker("P_END")
      .marker("F_START")
      .marker("F1_START")
      .lump("FLOOR1", flat(1))
      .lump("NUKAGE1", flat(2))
      .lump("NUKAGE2", flat(3))
      .lump("NUKAGE3", flat(4))
      .marker("F1_END")
      .marker("F_END");
  return wad.build();
}

// An IWAD and a PWAD differ in the first letter of their signature, so that byte alone is changed.
// Tests call this more than once on one builder, which therefore has to give the same WAD at each
// build.
Bytes pwad(WadBuilder& wad) {
  Bytes bytes = wad.build();
  bytes[0] = 'P';
  return bytes;
}

// Keeps the outcome beside the listing, so that a test can show the run's standard error when the
// status is not the expected one.
struct SetRun {
  RunOutcome outcome;
  Json listing;
};

// The names doom.wad and pwad.wad come back in the file column of the expected flats, so a change
// here has to be made there too. The IWAD is the default one with E1M1, which makes the mode
// shareware.
SetRun run_set(const Bytes& pwad_bytes, const std::string& target) {
  MemoryFileSystem fs;
  fs.put("doom.wad", iwad());
  fs.put("pwad.wad", pwad_bytes);
  RunOutcome outcome =
      run_in_memory(fs, {"--target", target, "-i", "doom.wad", "-l", "list.json", "pwad.wad"});
  const Bytes listing = fs.contents("list.json");
  // Parsing no bytes would throw, so an empty listing becomes a null Json, and the caller can
  // still look at the status and the error text.
  return {std::move(outcome), listing.empty() ? Json() : Json::parse(listing.begin(), listing.end())};
}

// Standard error without the lines of the PWAD's patches (it has none of
// its own) and that of the load order.
std::string start_up_lines(const std::string& err) {
  std::string kept;
  for (size_t at = 0; at < err.size();) {
    // The end lies one past the newline, so a kept line carries its own newline and the result
    // compares exactly with the expected text. Each line of err, the last one too, has to end in a
    // newline.
    const size_t end = err.find('\n', at) + 1;
    const std::string line = err.substr(at, end - at);
    if (line.find("patch names in PNAMES") == std::string::npos &&
        line.find("no lump named P_START") == std::string::npos &&
        line.find("the game loads, in this order") == std::string::npos)
      kept += line;
    at = end;
  }
  return kept;
}

// The findings as "kind stops? NAME", in their order.
std::vector<std::string> findings_of(const Json& listing) {
  std::vector<std::string> found;
  // A finding that stops the game reads "switch-missing stops SW2BRN2"; one that does not reads
  // "switch-missing SW2BRN2".
  for (const Json& finding : listing["start_up"]["findings"])
    found.push_back(finding["kind"].get<std::string>() + (finding["stops"].get<bool>() ? " stops " : " ") +
                    finding["name"].get<std::string>());
  return found;
}

// The flats as "NAME@number file checks".
std::vector<std::string> flats_of(const Json& listing) {
  std::vector<std::string> flats;
  for (const Json& f : listing["flats"]) {
    // The size follows the file, then come the kinds of the findings and last the animation:
    // "NUKAGE2@3 doom.wad 4096 NUKAGE1..NUKAGE3".
    std::string text = f["name"].get<std::string>() + "@" + std::to_string(f["number"].get<int>()) + " " +
                       f["file"].get<std::string>() + " " + std::to_string(f["size"].get<int>());
    for (const Json& kind : f["checks"]) text += " " + kind.get<std::string>();
    // The listing holds null for a flat that is in no animation; calling get<std::string>() on
    // null would throw.
    if (!f["animation"].is_null()) text += " " + f["animation"].get<std::string>();
    flats.push_back(text);
  }
  return flats;
}

// The run is given neither a WAD nor a target: it finds DOOM.WAD by itself and takes vanilla.
TEST(StartUp, TheIwadAloneIsCleanAndItsListingNamesTargetModeFramesAndSwitches) {
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", iwad());
  const RunOutcome outcome = run_in_memory(fs, {"-l", "list.json"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  const Bytes bytes = fs.contents("list.json");
  const Json listing = Json::parse(bytes.begin(), bytes.end());
  EXPECT_EQ(listing["target"], "vanilla");
  EXPECT_EQ(listing["mode"], "shareware");
  EXPECT_EQ(listing["start_up"]["findings"], Json::array());
  // FLOOR1 has number 1, not 0, because the sub-marker F1_START takes up a number without being
  // listed.
  EXPECT_EQ(flats_of(listing),
            (std::vector<std::string>{"FLOOR1@1 DOOM.WAD 4096", "NUKAGE1@2 DOOM.WAD 4096 NUKAGE1..NUKAGE3",
                                      "NUKAGE2@3 DOOM.WAD 4096 NUKAGE1..NUKAGE3",
                                      "NUKAGE3@4 DOOM.WAD 4096 NUKAGE1..NUKAGE3"}));
  EXPECT_EQ(listing["start_up"]["animations"], Json::parse(R"(["NUKAGE1..NUKAGE3", "BLODGR1..BLODGR4"])"));
  // One for each switch of the first episode, whose 38 textures the IWAD has.
  EXPECT_EQ(listing["start_up"]["switches"].size(), 19u);
  for (const Json& texture : listing["textures"]) {
    const std::string name = texture["name"].get<std::string>();
    // Both textures of a switch name the same pair, the off texture first.
    if (name == "SW1BRCOM" || name == "SW2BRCOM") {
      EXPECT_EQ(texture["switch"], "SW1BRCOM/SW2BRCOM");
    }
    if (name == "BLODGR3") {
      EXPECT_EQ(texture["animation"], "BLODGR1..BLODGR4");
    }
    // A texture in no animation still has the key, with null as its value. The key must be there,
    // since operator[] on a const Json may not be asked for a missing one.
    if (name == "SW1BRN1") {
      EXPECT_EQ(texture["animation"], nullptr);
    }
  }
}

// Three PWADs differ only in the markers around MYFLAT, which decide where the 1994 game's one
// range begins and ends. Boom joins the flats of both WADs instead, so there MYFLAT follows the
// IWAD's six entries as number 6.
TEST(StartUp, APwadsOwnFlatRangeHidesTheIwadsFromThe1994GameAlone) {
  WadBuilder own;
  // The later F_START starts the range anew, so MYFLAT is number 0 and the IWAD's flats count back
  // from it. F_START is -1, PNAMES -2, TEXTURE1 -3, the IWAD's F_END -4 and F1_END -5, which
  // leaves NUKAGE3 at -6 and FLOOR1 at -9.
  with_textures(own, iwad_texture_names()).marker("F_START").lump("MYFLAT", flat(9)).marker("F_END");
  WadBuilder added;
  // Only F_END is taken here, so the range runs from the IWAD's F_START across the lumps between.
  // The IWAD's F_END is number 6, TEXTURE1 7, PNAMES 8, FF_START 9 and MYFLAT 10.
  with_textures(added, iwad_texture_names()).marker("FF_START").lump("MYFLAT", flat(9)).marker("F_END");
  WadBuilder unseen;
  // Neither marker is taken, so the range ends at the IWAD's F_END. MYFLAT keeps the number 10 but
  // lies behind the end.
  with_textures(unseen, iwad_texture_names()).marker("FF_START").lump("MYFLAT", flat(9)).marker("FF_END");
  struct Case {
    const char* what;
    Bytes wad;
    const char* target;
    // Flats within the range come first and those outside it after them, so MYFLAT@0 stands before
    // FLOOR1@-9.
    std::vector<std::string> flats;
    std::string err;
  } cases[] = {
      {"its own F_START..F_END, the 1994 game",
       pwad(own),
       "vanilla",
       {"MYFLAT@0 pwad.wad 4096", "FLOOR1@-9 doom.wad 4096 flat-outside",
        "NUKAGE1@-8 doom.wad 4096 flat-outside", "NUKAGE2@-7 doom.wad 4096 flat-outside",
        "NUKAGE3@-6 doom.wad 4096 flat-outside"},
       "keldrave: warning: 4 flats lie outside the game's range of flats (a later F_START..F_END leaves them "
       "out): "
       "a map or an animation using one reads outside the game's tables\n"},
      {"its own F_START..F_END, Boom",
       pwad(own),
       "boom",
       {"FLOOR1@1 doom.wad 4096", "NUKAGE1@2 doom.wad 4096 NUKAGE1..NUKAGE3",
        "NUKAGE2@3 doom.wad 4096 NUKAGE1..NUKAGE3", "NUKAGE3@4 doom.wad 4096 NUKAGE1..NUKAGE3",
        "MYFLAT@6 pwad.wad 4096"},
       ""},
      {"FF_START..F_END, the 1994 game",
       pwad(added),
       "vanilla",
       {"FLOOR1@1 doom.wad 4096", "NUKAGE1@2 doom.wad 4096 NUKAGE1..NUKAGE3",
        "NUKAGE2@3 doom.wad 4096 NUKAGE1..NUKAGE3", "NUKAGE3@4 doom.wad 4096 NUKAGE1..NUKAGE3",
        "MYFLAT@10 pwad.wad 4096"},
       ""},
      // Markers the game does not take: the flat lies after its range.
      {"FF_START..FF_END, the 1994 game",
       pwad(unseen),
       "vanilla",
       {"FLOOR1@1 doom.wad 4096", "NUKAGE1@2 doom.wad 4096 NUKAGE1..NUKAGE3",
        "NUKAGE2@3 doom.wad 4096 NUKAGE1..NUKAGE3", "NUKAGE3@4 doom.wad 4096 NUKAGE1..NUKAGE3",
        "MYFLAT@10 pwad.wad 4096 flat-outside"},
       "keldrave: warning: 1 flat lies outside the game's range of flats (the last F_START to the last "
       "F_END, "
       "which the game takes): a map or an animation using one reads outside the game's tables\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SetRun run = run_set(c.wad, c.target);
    ASSERT_EQ(run.outcome.status, 0) << run.outcome.err;
    EXPECT_EQ(run.listing["target"], c.target);
    EXPECT_EQ(flats_of(run.listing), c.flats);
    EXPECT_EQ(start_up_lines(run.outcome.err), c.err);
  }
  // Standard error only counts such flats; the listing's finding explains the single one, with its
  // number.
  const SetRun run = run_set(pwad(unseen), "vanilla");
  EXPECT_EQ(run.listing["start_up"]["findings"][0]["words"],
            "lies between markers the game does not take, after its range of flats, which ends at the last "
            "F_END (number 10): a map or an animation using it reads outside the game's tables");
}

// Each set has one fault, and the whole list of findings is compared, so a further finding fails
// the test as a missing one does.
TEST(StartUp, FlatsAnimationsAndSwitchesThatStopTheGame) {
  std::vector<std::string> without_switch = iwad_texture_names();
  // Index 5 is the on texture of the third switch, as each switch takes two places: 0 and 1, 2 and
  // 3, 4 and 5.
  without_switch.erase(without_switch.begin() + 5);  // SW2BRN2, of a switch no map need use
  std::vector<std::string> backward = iwad_texture_names();
  // The 19 switches fill 0 to 37, so 38 is BLODGR1 and 41 is BLODGR4. Once they are swapped, the
  // last frame has a lower texture number than the first.
  std::swap(backward[38], backward[41]);  // BLODGR4 before BLODGR1
  // The markers put SHORT within the range for the 1994 game, so that its size is the only thing
  // to find.
  WadBuilder short_flat;
  with_textures(short_flat, iwad_texture_names())
      .marker("FF_START")
      .lump("SHORT", flat(9, 4000))
      .marker("F_END");
  WadBuilder no_switch;
  // The PWAD's TEXTURE1 takes the place of the IWAD's as a whole: SW2BRN2 is missing though the
  // IWAD defines it.
  with_textures(no_switch, without_switch);
  WadBuilder loose;
  // Without markers LOOSE is reported as flat-unmarked for both targets, which neither stops the
  // game nor puts a warning on standard error.
  with_textures(loose, iwad_texture_names()).lump("LOOSE", flat(9));
  WadBuilder turned;
  with_textures(turned, backward);
  struct Case {
    const char* what;
    Bytes wad;
    const char* target;
    std::vector<std::string> findings;
    std::string err;
  } cases[] = {
      {"a flat of 4,000 bytes",
       pwad(short_flat),
       "vanilla",
       {"flat-size stops SHORT"},
       "keldrave: warning: the game stops or misbehaves on 1 flat not of 4,096 bytes:\nkeldrave: SHORT\n"},
      {"a switch texture left out, the 1994 game",
       pwad(no_switch),
       "vanilla",
       {"switch-missing stops SW2BRN2"},
       "keldrave: warning: the game stops or misbehaves on 1 missing switch texture:\nkeldrave: SW2BRN2\n"},
      {"a switch texture left out, Boom", pwad(no_switch), "boom", {"switch-missing SW2BRN2"}, ""},
      {"a flat without its markers, the 1994 game", pwad(loose), "vanilla", {"flat-unmarked LOOSE"}, ""},
      {"a flat without its markers, Boom", pwad(loose), "boom", {"flat-unmarked LOOSE"}, ""},
      {"a backward animation",
       pwad(turned),
       "boom",
       {"bad-cycle stops BLODGR1"},
       "keldrave: warning: the game stops or misbehaves on 1 backward animation:\nkeldrave: BLODGR1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SetRun run = run_set(c.wad, c.target);
    // Even a finding that stops the game is only a warning of this run, whose status stays 0.
    ASSERT_EQ(run.outcome.status, 0) << run.outcome.err;
    EXPECT_EQ(findings_of(run.listing), c.findings);
    EXPECT_EQ(start_up_lines(run.outcome.err), c.err);
  }
  // Each finding says what the game does.
  const SetRun boom = run_set(pwad(no_switch), "boom");
  // The same missing texture that stops the 1994 game only costs Boom the switch, so the words
  // differ by target.
  EXPECT_EQ(
      boom.listing["start_up"]["findings"][0]["words"],
      "switch texture SW2BRN2 is missing: the port warns (P_InitSwitchList: unknown texture SW2BRN2) and "
      "leaves the switch SW1BRN2/SW2BRN2 out");
}

// Builds an ANIMATED lump of 23-byte records: one byte for the kind, two names of 9 bytes and a
// speed of 4. The last frame's name comes before the first's. Kind 0 is for flats, 1 for textures,
// and -1 ends the list.
Bytes animated(const std::vector<std::tuple<int8_t, std::string, std::string, int32_t>>& records,
               size_t cut = 0) {
  Bytes lump;
  for (const auto& [kind, last, first, speed] : records) {
    lump.push_back(static_cast<uint8_t>(kind));
    put_name(lump, last, 9);
    put_name(lump, first, 9);
    put32(lump, speed);
  }
  // Drops bytes from the end to break off a record; cut must not exceed the lump's size, as the
  // subtraction is unsigned.
  lump.resize(lump.size() - cut);
  return lump;
}

TEST(StartUp, BoomReadsTheSetsAnimatedLumpAndItsFaults) {
  // One texture animation of speed 0, properly ended, so that the speed is the only fault.
  WadBuilder still;
  with_textures(still, iwad_texture_names())
      .lump("ANIMATED", animated({{1, "BLODGR4", "BLODGR1", 0}, {-1, "", "", 0}}));
  // Two records make 46 bytes, and cutting 10 leaves 36: the first record whole and 13 bytes of
  // the second, with no end record.
  WadBuilder cut;
  with_textures(cut, iwad_texture_names())
      .lump("ANIMATED", animated({{0, "NUKAGE3", "NUKAGE1", 8}, {1, "BLODGR4", "BLODGR1", 8}}, 10));
  const SetRun zero = run_set(pwad(still), "boom");
  EXPECT_EQ(findings_of(zero.listing), std::vector<std::string>{"speed-zero stops BLODGR1"});
  // The animation is listed despite its finding. NUKAGE1..NUKAGE3 is absent because Boom takes its
  // animations from the lump, which names only BLODGR.
  EXPECT_EQ(zero.listing["start_up"]["animations"], Json::parse(R"(["BLODGR1..BLODGR4"])"));
  const SetRun short_lump = run_set(pwad(cut), "boom");
  EXPECT_EQ(findings_of(short_lump.listing), std::vector<std::string>{"records-cut-short stops ANIMATED"});
  // The record before the cut still counts; the broken one gives no animation.
  EXPECT_EQ(short_lump.listing["start_up"]["animations"], Json::parse(R"(["NUKAGE1..NUKAGE3"])"));
  // The 1994 game has its table built in and reads no ANIMATED.
  const SetRun vanilla = run_set(pwad(still), "vanilla");
  EXPECT_EQ(findings_of(vanilla.listing), std::vector<std::string>{});
  // These are NUKAGE1..NUKAGE3 and BLODGR1..BLODGR4, the built-in animations whose frames this set
  // has.
  EXPECT_EQ(vanilla.listing["start_up"]["animations"].size(), 2u);
}

// An ANIMATED or SWITCHES lump is read whole, however long: lumps of over
// 1 MiB whose every record is sound, ended as the game ends them.
TEST(StartUp, BoomReadsAnAnimatedOrSwitchesLumpOfAnySizeWhole) {
  // That gives 1,380,000 bytes of ANIMATED and 1,200,000 of SWITCHES, both above the 1,048,576 of
  // 1 MiB.
  constexpr size_t kRecords = 60000;  // 23 and 20 bytes each
  Bytes animated_lump;
  Bytes switches_lump;
  // A switch of the first episode, whose textures the set has, so that none of the repeated
  // records gives a finding.
  const SwitchPair& pair = built_in_switches().front();
  for (size_t i = 0; i < kRecords; ++i) {
    animated_lump.push_back(1);
    put_name(animated_lump, "BLODGR4", 9);
    put_name(animated_lump, "BLODGR1", 9);
    put32(animated_lump, 8);
    put_name(switches_lump, printable_name(pair.off), 9);
    put_name(switches_lump, printable_name(pair.on), 9);
    // The episode, which ends a record of 9 + 9 + 2 bytes. With 1 the switch is set up in the
    // shareware mode too.
    put16(switches_lump, 1);
  }
  // As a signed byte 0xFF is -1, the kind that ends the list; the 22 zero bytes added next fill up
  // its record of 23.
  animated_lump.push_back(0xFF);
  animated_lump.resize(animated_lump.size() + 22);
  // A whole record of zero bytes: its episode 0 ends the list of switches.
  switches_lump.resize(switches_lump.size() + 20);
  // Keeps the test to its purpose: with fewer records the lumps could fall below 1 MiB and the
  // checks would still pass.
  ASSERT_GT(animated_lump.size(), size_t{1} << 20);
  ASSERT_GT(switches_lump.size(), size_t{1} << 20);
  WadBuilder wad;
  with_textures(wad, iwad_texture_names()).lump("ANIMATED", animated_lump).lump("SWITCHES", switches_lump);
  const SetRun run = run_set(pwad(wad), "boom");
  ASSERT_EQ(run.outcome.status, 0) << run.outcome.err;
  EXPECT_EQ(findings_of(run.listing), std::vector<std::string>{});
  // Equal records are not merged, so the count shows that each was read.
  EXPECT_EQ(run.listing["start_up"]["animations"].size(), kRecords);
  EXPECT_EQ(run.listing["start_up"]["animations"][kRecords - 1], "BLODGR1..BLODGR4");
  EXPECT_EQ(run.listing["start_up"]["switches"].size(), kRecords);
}

// The page's head counts what the start-up sets up, one and many in words.
TEST(StartUp, ThePagesHeadCountsWhatIsSetUp) {
  const SwitchPair& pair = built_in_switches().front();
  Bytes switches_lump;
  put_name(switches_lump, printable_name(pair.off), 9);
  put_name(switches_lump, printable_name(pair.on), 9);
  put16(switches_lump, 1);
  // Twenty zero bytes form the end record, leaving exactly one switch in the list.
  switches_lump.resize(switches_lump.size() + 20);
  // Builds its own IWAD because iwad() has six entries in its range of flats, and the singular
  // needs exactly one. The ANIMATED record starts and ends at FLOOR1; such a single frame is not
  // set up, hence the 0 animations.
  WadBuilder wad;
  wad.lump("PLAYPAL", playpal_lump()).marker("E1M1");
  with_textures(wad, iwad_texture_names())
      .marker("P_START")
      .lump("P", picture_of(std::vector<std::string>(8, "aaaaaaaa")))
      .marker("P_END")
      .marker("F_START")
      .lump("FLOOR1", flat(1))
      .marker("F_END")
      .lump("ANIMATED", animated({{0, "FLOOR1", "FLOOR1", 8}, {-1, "", "", 0}}))
      .lump("SWITCHES", switches_lump);
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", wad.build());
  const RunOutcome outcome = run_in_memory(fs, {"--target", "boom", "-g", "page.html"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const Bytes page = fs.contents("page.html");
  // The sentence holds a count of one for the flats and the switches and a count of zero, which
  // takes the plural.
  EXPECT_NE(
      std::string(page.begin(), page.end())
          .find("Checked for Boom (PrBoom+ and dsda-doom at complevel 9), game mode shareware: 1 entry in "
                "the range of flats, 0 animations and 1 switch set up."),
      std::string::npos);
}

// The IWAD has the same first-episode textures under each map name, so the missing switch textures
// show which further switches the mode sets up.
TEST(StartUp, EachGameModeFromTheMapsOfTheSet) {
  for (const auto& [map, mode, switches] :
       std::vector<std::tuple<std::string, std::string, size_t>>{{"E1M1", "shareware", 19},
                                                                 {"E2M1", "registered", 10},
                                                                 {"E4M1", "ultimate", 10},
                                                                 {"MAP01", "commercial", 21}}) {
    SCOPED_TRACE(map);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", iwad(map));
    const RunOutcome outcome = run_in_memory(fs, {"-l", "list.json"});
    ASSERT_EQ(outcome.status, 0);
    const Bytes bytes = fs.contents("list.json");
    const Json listing = Json::parse(bytes.begin(), bytes.end());
    // In the rows after the first, the number is that of the switches beyond the first episode; in
    // the shareware row it is 19, all of them present. MAP01 thus gives 2 * 21 = 42 findings and
    // E1M1 none.
    EXPECT_EQ(listing["mode"], mode);
    // Both textures of each switch of the episodes beyond the first are
    // missing: the count says which episodes the mode sets up.
    EXPECT_EQ(listing["start_up"]["findings"].size(), 2 * (switches == 19 ? 0 : switches));
  }
  // The mode is the IWAD's: a PWAD's maps of another mode change nothing.
  for (const bool no_index : {false, true}) {
    SCOPED_TRACE(no_index);
    MemoryFileSystem fs;
    fs.put("doom.wad", iwad("E1M1"));
    WadBuilder maps;
    // MAP01 in an IWAD would make the mode commercial, as in the table above.
    maps.marker("MAP01").lump("THINGS", {1, 2});
    // With -n the PWAD holds only its map and brings no texture lumps.
    if (!no_index) with_textures(maps, iwad_texture_names());
    fs.put("maps.wad", pwad(maps));
    std::vector<std::string> args{"-i", "doom.wad", "-l", "list.json", "maps.wad"};
    if (no_index) args.insert(args.begin(), "-n");
    const RunOutcome outcome = run_in_memory(fs, args);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const Bytes bytes = fs.contents("list.json");
    const Json listing = Json::parse(bytes.begin(), bytes.end());
    EXPECT_EQ(listing["mode"], "shareware");
    // Had MAP01 changed the mode, the textures of its 21 further switches would be missing here.
    EXPECT_EQ(listing["start_up"]["findings"].size(), 0U);
  }
}

TEST(StartUp, EachFlatIsAPngFileInTheFlatsFolder) {
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", iwad());
  const RunOutcome outcome = run_in_memory(fs, {"-p", "tex"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // The run joins the folders with the system's separator.
  const std::string s = kWindows ? "\\" : "/";
  // The 42 files are the textures, 38 of switches and 4 of BLODGR; the flats are counted apart
  // from them.
  EXPECT_EQ(outcome.err, "keldrave: made the folder tex\nkeldrave: made the folder tex" + s +
                             "flats\nkeldrave: 42 PNG files in tex" + s +
                             "\nkeldrave: 4 flats as PNG files in tex" + s + "flats" + s + "\n");
  // NUKAGE2 is of palette index 3 throughout: playpal_lump()'s (3, 252, 21).
  const std::optional<Image> image = decoded_png(fs.contents("tex/flats/NUKAGE2.png"));
  ASSERT_TRUE(image);
  // The lump has no header to give a size: its 4,096 bytes are read as 64 rows of 64.
  EXPECT_EQ(image->width, 64);
  EXPECT_EQ(image->height, 64);
  // The first pixel and the last are compared, so a picture filled only in part would fail; 255 is
  // full opacity.
  EXPECT_EQ(std::vector<uint8_t>(image->rgba.begin(), image->rgba.begin() + 4),
            (std::vector<uint8_t>{3, 252, 21, 255}));
  EXPECT_EQ(std::vector<uint8_t>(image->rgba.end() - 4, image->rgba.end()),
            (std::vector<uint8_t>{3, 252, 21, 255}));
}

// The flats' folder and files are refused before any PNG file is written,
// as the textures' are, in words for a flat; a link is never written
// through.
TEST(StartUp, TheFlatsFilesAreRefusedBeforeAnyIsWritten) {
  const std::string s = kWindows ? "\\" : "/";
  // Here prepare puts one obstacle in the way, and err holds only the refusal; the lines that each
  // case shares are added at the comparison.
  struct Case {
    const char* what;
    std::function<void(MemoryFileSystem&)> prepare;
    std::string err;
  } cases[] = {
      {"a link",
       [](MemoryFileSystem& fs) {
         // The link leads to a folder that exists, so the run is refused for the link itself and
         // not for a missing folder.
         fs.make_directory("victim");
         fs.make_symbolic_link("tex/flats", "victim");
       },
       "keldrave: tex" + s +
           "flats is a symbolic link; -p writes the flats into a folder flats of its own, never "
           "through a link\n"},
      {"a file",
       [](MemoryFileSystem& fs) {
         fs.put("tex/flats", {1, 2, 3});
       },
       "keldrave: tex" + s + "flats is not a folder; -p writes the flats into a folder flats of its own\n"},
      {"a foreign flat's file",
       [](MemoryFileSystem& fs) {
         fs.make_directory("tex/flats");
         // Three bytes that do not begin as a PNG file does. FLOOR1 comes before NUKAGE1 among the
         // flats, so writing as it checked would leave a FLOOR1.png behind.
         fs.put("tex/flats/NUKAGE1.png", {1, 2, 3});
       },
       "keldrave: tex" + s + "flats" + s +
           "NUKAGE1.png exists and is not a PNG file of keldrave; --png writes a flat only to a new file, an "
           "empty one or one that keldrave wrote\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", iwad());
    // The folder is there beforehand, so no line about making it mixes with the expected text.
    fs.make_directory("tex");
    c.prepare(fs);
    const RunOutcome outcome = run_in_memory(fs, {"-p", "tex"});
    EXPECT_EQ(outcome.status, 26);
    // The index files are written before the PNG files are checked, so the message can call them
    // complete.
    EXPECT_EQ(outcome.err, c.err + "keldrave: 0 PNG files were written in tex" + s +
                               " before the stop\nkeldrave: WALLLIST.DAT and PATCINDX.DAT are complete\n");
    size_t png_files = 0;
    for (const auto& [name, bytes] : fs.files()) png_files += name.ends_with(".png") ? 1 : 0;
    // The foreign NUKAGE1.png is itself counted, hence 1 in that case; a higher count would mean
    // that the run wrote a picture. The std::string makes this a comparison of text, not of
    // pointers.
    EXPECT_EQ(png_files, c.what == std::string("a foreign flat's file") ? 1U : 0U);
  }
}

}  // namespace
}  // namespace keldrave
