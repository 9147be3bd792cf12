// Whole runs of a texture PWAD with the IWAD it is played with (--iwad): the
// index and the transcript as without it, the names the IWAD provides
// counted on standard error, the page drawn as the game would show it, and
// every IWAD that cannot be read refused before anything is written, in
// memory and on the operating system's file system.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "app/run.h"
#include "fs/error_code.h"
#include "testing/gallery_page.h"
#include "testing/memory_console.h"
#include "testing/run_in_memory.h"
#include "testing/typed_backends.h"
#include "testing/wad_builder.h"

namespace keldrave {
namespace {

using Json = nlohmann::json;

std::string text_of(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// The bytes of a WAD that begins with PWAD, as a PWAD does.
Bytes as_pwad(Bytes wad) {
  wad[0] = 'P';
  return wad;
}

// The IWAD: PLAYPAL, a texture, PNAMES, and between P_START and P_END
// pictures of WALL1 (a first one, which the game does not take), SHARED,
// WALL4 and a lump stored as "wall3" in lower case; after P_END the last
// WALL1, which the game takes.
struct TestIwad {
  WadBuilder builder;
  TestIwad() {
    builder.lump("PLAYPAL", playpal_lump())
        .lump("TEXTURE1", texture_lump({{"BASE", 2, 2, {0}}}))
        .lump("PNAMES", pnames_lump({"WALL1"}))
        .marker("P_START")
        .lump("WALL1", picture_of({"zz", "zz"}))
        .lump("SHARED", picture_of({"ss", "ss"}))
        .lump("WALL4", picture_of({"ww", "ww"}))
        .lump("wall3", picture_of({"33", "33"}))
        .marker("P_END")
        .lump("WALL1", picture_of({"ab", "cd"}));
  }
  static constexpr size_t kWall4 = 6;  // the entry of WALL4
};

// The PWAD: no PLAYPAL; its textures use patches of both files. SHARED has
// a lump in both, NEW in the PWAD alone, WALL1 and WALL4 in the IWAD alone,
// and "wall3" in neither as the game compares names.
Bytes test_pwad() {
  return as_pwad(
      gallery_wad({{"T1", 3, 3, {0, 2}, {{0, 0}, {2, 2}}}, {"T2", 2, 2, {1}}, {"T3", 2, 2, {4, 3}}},
                  {{"WALL1", std::nullopt},
                   {"SHARED", picture_of({"pp", "pp"})},
                   {"NEW", picture_of({"n"})},
                   {"wall3", std::nullopt},
                   {"WALL4", std::nullopt}},
                  false));
}

RunOutcome run_with(MemoryFileSystem& fs, const std::vector<std::string>& args) {
  return run_in_memory(fs, args);
}

const std::string kCountLine =
    "keldrave: 2 of the 5 patch names in PNAMES have no lump in mytex.wad but one in doom2.wad; their "
    "records "
    "are 0, 0, since the index points into mytex.wad alone\n";
// The first line of a run with the IWAD.
const std::string kOrderLine =
    "keldrave: the game loads, in this order: doom2.wad, mytex.wad (the WAD being read)\n";
const std::string kHint =
    "keldrave: if mytex.wad is played with an IWAD, name it: keldrave --iwad doom2.wad mytex.wad\n";

TEST(Iwad, TheIndexAndTheTranscriptAreThoseOfTheRunWithoutIt) {
  MemoryFileSystem with, without;
  for (MemoryFileSystem* fs : {&with, &without}) {
    fs->put("mytex.wad", test_pwad());
    fs->put("doom2.wad", TestIwad().builder.build());
  }
  RunOutcome a = run_with(with, {"--iwad", "doom2.wad", "mytex.wad"});
  RunOutcome b = run_with(without, {"mytex.wad"});
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(b.status, 0);
  EXPECT_EQ(a.out, b.out);
  EXPECT_EQ(with.files(), without.files());
  // The names the IWAD provides are counted, not listed; the one in
  // neither is listed as without it; no hint.
  EXPECT_EQ(a.err,
            kOrderLine + kCountLine +
                "keldrave: warning: 1 of the 5 patch names in PNAMES has no lump in the WAD; PATCINDX.DAT "
                "gives it offset 0 and size 0:\n"
                "keldrave: WALL3\n");
  // Without it, the three are listed, and more than half is the hint.
  EXPECT_EQ(b.err,
            "keldrave: warning: 3 of the 5 patch names in PNAMES have no lump in the WAD; PATCINDX.DAT gives "
            "them offset 0 and size 0:\n"
            "keldrave: WALL1 WALL3 WALL4\n" +
                kHint);
}

TEST(Iwad, TheCountLineAndTheHintWhereTheyApply) {
  // One name in the IWAD: its own words; half of the names missing: no hint.
  MemoryFileSystem fs;
  fs.put("mytex.wad", gallery_wad({{"T", 2, 2, {0}}, {"U", 2, 2, {1}}},
                                  {{"WALL4", std::nullopt}, {"MINE", picture_of({"mm", "mm"})}}, false));
  fs.put("doom2.wad", TestIwad().builder.build());
  EXPECT_EQ(
      run_with(fs, {"-idoom2.wad", "mytex.wad"}).err,
      kOrderLine +
          "keldrave: 1 of the 2 patch names in PNAMES has no lump in mytex.wad but one in doom2.wad; its "
          "record is 0, 0, since the index points into mytex.wad alone\n");
  EXPECT_EQ(run_with(fs, {"mytex.wad"}).err,
            "keldrave: warning: 1 of the 2 patch names in PNAMES has no lump in the WAD; PATCINDX.DAT gives "
            "it offset 0 and size 0:\n"
            "keldrave: WALL4\n");
  // More than half of the names missing from a file that begins with IWAD,
  // as the shareware IWAD lacks the patches of the textures it does not
  // have: no hint.
  Bytes iwad_magic = test_pwad();
  iwad_magic[0] = 'I';
  fs.put("shareware.wad", iwad_magic);
  EXPECT_EQ(run_with(fs, {"shareware.wad"}).err,
            "keldrave: warning: 3 of the 5 patch names in PNAMES have no lump in the WAD; PATCINDX.DAT gives "
            "them offset 0 and size 0:\n"
            "keldrave: WALL1 WALL3 WALL4\n");
  // All the names in the WAD: no line at all, with the IWAD or without.
  fs.put("full.wad", gallery_wad({{"T", 2, 2, {0}}}, {{"WALL4", picture_of({"mm", "mm"})}}, false));
  EXPECT_EQ(run_with(fs, {"--iwad=doom2.wad", "full.wad"}).err,
            "keldrave: the game loads, in this order: doom2.wad, full.wad (the WAD being read)\n");
}

TEST(Iwad, ThePageDrawsWhatTheGameWouldShow) {
  MemoryFileSystem fs;
  fs.put("mytex.wad", test_pwad());
  fs.put("doom2.wad", TestIwad().builder.build());
  RunOutcome outcome = run_with(fs, {"mytex.wad", "-g", "page.html", "--iwad", "doom2.wad"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_TRUE(outcome.err.ends_with(
      "keldrave: page.html: 1 of 3 textures marked (missing or damaged patches); see the page\n"))
      << outcome.err;
  const std::string html = text_of(fs.contents("page.html"));
  EXPECT_NE(html.find("Patches with no lump in the WAD are drawn from the IWAD doom2.wad. The WAD has no "
                      "PLAYPAL lump: colours of the first palette of the PLAYPAL of doom2.wad."),
            std::string::npos);
  GalleryPage page = read_gallery_page(html);
  ASSERT_EQ(page.figures.size(), 3u);
  struct Expected {
    const char* name;
    std::vector<std::string> rows;  // in the IWAD's colours
    std::vector<std::string> in_caption;
    std::vector<std::string> not_in_caption;
    std::vector<std::string> marks;
  } expected[] = {
      // The last WALL1 of the IWAD, NEW of the PWAD.
      {"T1", {"ab.", "cd.", "..n"}, {"WALL1 (doom2.wad) (0, 0)", "NEW (2, 2)"}, {"NEW (doom2.wad)"}, {}},
      // The PWAD's SHARED, not the IWAD's.
      {"T2", {"pp", "pp"}, {"SHARED (0, 0)"}, {"(doom2.wad)"}, {}},
      // "wall3" is stored in lower case: the game does not find it.
      {"T3",
       {"ww", "ww"},
       {"WALL4 (doom2.wad) (0, 0)", "wall3 (0, 0)"},
       {"wall3 (doom2.wad)"},
       {"patch wall3 has no lump in the WAD (offset 0 and size 0 in PATCINDX.DAT)"}},
  };
  for (size_t i = 0; i < 3; ++i) {
    const PageFigure& figure = page.figures[i];
    SCOPED_TRACE(figure.name);
    EXPECT_EQ(figure.name, expected[i].name);
    ASSERT_TRUE(figure.image);
    EXPECT_EQ(*figure.image, image_of(expected[i].rows)) << testing::PrintToString(rows_of(*figure.image));
    for (const std::string& text : expected[i].in_caption)
      EXPECT_NE(figure.caption.find(text), std::string::npos);
    for (const std::string& text : expected[i].not_in_caption)
      EXPECT_EQ(figure.caption.find(text), std::string::npos);
    EXPECT_EQ(figure.marks, expected[i].marks);
  }
  EXPECT_EQ(page.marked, 1);

  // Without --iwad the page is the one of the WAD alone: grey, and the
  // patches of the IWAD missing.
  MemoryFileSystem alone;
  alone.put("mytex.wad", test_pwad());
  EXPECT_EQ(run_with(alone, {"mytex.wad", "-g", "page.html"}).status, 0);
  const std::string alone_html = text_of(alone.contents("page.html"));
  EXPECT_EQ(alone_html.find("IWAD"), std::string::npos);
  EXPECT_NE(alone_html.find("The WAD has no PLAYPAL lump: the textures are drawn in a grey ramp"),
            std::string::npos);
  EXPECT_EQ(read_gallery_page(alone_html).marked, 2);
}

// With the IWAD, the listing tells a patch the game draws from the IWAD
// (its "game" lump there, the first patch of T1 as much as any other) from
// a patch that has no lump anywhere ("missing_patches"), which the index
// records alike as 0, 0; and the table of the kinds says that the game stops
// at missing-patch. The page's filter finds a patch of the IWAD by its own
// name. The IWAD's lumps: PLAYPAL 12 (768 bytes), TEXTURE1 780 (40),
// PNAMES 820 (12), P_START, WALL1 832, SHARED 862, WALL4 892, wall3 922,
// P_END, WALL1 952 (30 bytes each); of the WAD, NEW 218 (18 bytes). The
// game loads the WAD's TEXTURE1, the last: 3 textures.
TEST(Iwad, TheListingTellsAPatchOfTheIwadFromOneThatHasNoLump) {
  MemoryFileSystem fs;
  fs.put("mytex.wad", test_pwad());
  fs.put("doom2.wad", TestIwad().builder.build());
  RunOutcome outcome = run_with(fs, {"mytex.wad", "-l", "l.json", "-g", "page.html", "--iwad", "doom2.wad"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const Json listing = Json::parse(text_of(fs.contents("l.json")));
  EXPECT_EQ(listing["checks"], Json::parse(R"({"checked": 3, "of": 3})"));
  EXPECT_EQ(listing["kinds"]["missing-patch"], Json::parse(R"({"stops": true, "columns": false,
                            "meaning": "a patch's name has no lump: the game stops as it starts"})"));
  std::map<std::string, Json> textures;
  for (const Json& texture : listing["textures"]) textures[texture["name"].get<std::string>()] = texture;
  ASSERT_EQ(textures.size(), 3u);
  EXPECT_EQ(textures["T1"]["patches"], Json::parse(R"([
      {"name": "WALL1", "x": 0, "y": 0, "offset": 0, "size": 0,
       "game": {"file": "doom2.wad", "offset": 952, "size": 30}},
      {"name": "NEW", "x": 2, "y": 2, "offset": 218, "size": 18}])"))
      << textures["T1"].dump();
  EXPECT_EQ(textures["T1"]["missing_patches"], Json::array());
  EXPECT_EQ(textures["T1"]["checks"].contains("missing-patch"), false);
  EXPECT_EQ(textures["T3"]["patches"], Json::parse(R"([
      {"name": "WALL4", "x": 0, "y": 0, "offset": 0, "size": 0,
       "game": {"file": "doom2.wad", "offset": 892, "size": 30}},
      {"name": "wall3", "x": 0, "y": 0, "offset": 0, "size": 0}])"))
      << textures["T3"].dump();
  EXPECT_EQ(textures["T3"]["missing_patches"], Json::parse(R"(["wall3"])"));
  EXPECT_EQ(textures["T3"]["checks"].contains("missing-patch"), true);
  for (const auto& [name, texture] : textures) EXPECT_EQ(texture["unchecked"], nullptr) << name;

  // The filter's names are the patches' own; the caption names the file.
  const std::string html = text_of(fs.contents("page.html"));
  EXPECT_NE(html.find("<figure data-name=\"t1\" data-patches=\"new\twall1\""), std::string::npos) << html;
  EXPECT_NE(html.find("WALL1 (doom2.wad) (0, 0)"), std::string::npos);
  EXPECT_NE(html.find("<figure data-name=\"t3\" data-patches=\"wall4\twall3\""), std::string::npos);
}

TEST(Iwad, ThePalettesOfThePageInTheirOrder) {
  struct Case {
    const char* what;
    bool wad_palette;
    std::vector<Bytes> iwad_palettes;  // its PLAYPAL lumps, in order
    std::string colours;
  } cases[] = {
      {"the WAD's",
       true,
       {Bytes(768, 9)},
       "Patches with no lump in the WAD are drawn from the IWAD doom2.wad. Colours of the first palette of "
       "PLAYPAL."},
      {"neither",
       false,
       {},
       "Patches with no lump in the WAD are drawn from the IWAD doom2.wad. Neither the WAD nor doom2.wad has "
       "a "
       "PLAYPAL lump: the textures are drawn in a grey ramp (colour 0 black, 255 white)."},
      {"the IWAD's, too short",
       false,
       {Bytes(700, 9)},
       "Patches with no lump in the WAD are drawn from the IWAD doom2.wad. The WAD has no PLAYPAL lump, and "
       "that of doom2.wad (offset 12, size 700) does not hold a palette of 768 bytes in the file: the "
       "textures are drawn in a grey ramp (colour 0 black, 255 white)."},
      // The last of the IWAD's, as the game loads it.
      {"the IWAD's last",
       false,
       {Bytes(768, 9), playpal_lump()},
       "Patches with no lump in the WAD are drawn from the IWAD doom2.wad. The WAD has no PLAYPAL lump: "
       "colours "
       "of the first palette of the PLAYPAL of doom2.wad."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put("mytex.wad", gallery_wad({{"T", 2, 2, {0}}}, {{"WALL4", std::nullopt}}, c.wad_palette));
    WadBuilder iwad;
    for (const Bytes& palette : c.iwad_palettes) iwad.lump("PLAYPAL", palette);
    iwad.lump("WALL4", picture_of({"ww", "ww"}));
    fs.put("doom2.wad", iwad.build());
    ASSERT_EQ(run_with(fs, {"mytex.wad", "-g", "page.html", "-i", "doom2.wad"}).status, 0);
    const std::string html = text_of(fs.contents("page.html"));
    EXPECT_NE(html.find(c.colours), std::string::npos) << html.substr(html.find("<p>From"), 400);
    // The WAD's palette is playpal_lump(): its colours, not the IWAD's; the
    // IWAD's last one is too.
    const GalleryPage page = read_gallery_page(html);
    ASSERT_EQ(page.figures.size(), 1u);
    if (c.wad_palette || c.iwad_palettes.size() == 2) {
      EXPECT_EQ(*page.figures[0].image, image_of({"ww", "ww"}));
    }
  }
}

TEST(Iwad, AnIwadCutShortMarksTheLumpsPastItsEnd) {
  MemoryFileSystem fs;
  fs.put("mytex.wad", test_pwad());
  TestIwad iwad;
  iwad.builder.directory_first();
  const Bytes whole = iwad.builder.build();
  const int32_t wall4 = iwad.builder.offset_of(TestIwad::kWall4);
  fs.put("doom2.wad", Bytes(whole.begin(), whole.begin() + wall4 + 3));
  RunOutcome outcome = run_with(fs, {"mytex.wad", "-g", "page.html", "--iwad", "doom2.wad"});
  EXPECT_EQ(outcome.status, 0);
  GalleryPage page = read_gallery_page(text_of(fs.contents("page.html")));
  ASSERT_EQ(page.figures.size(), 3u);
  EXPECT_EQ(page.figures[2].marks,
            (std::vector<std::string>{
                "the lump of patch WALL4 (doom2.wad) (offset " + std::to_string(wall4) + ", size " +
                    std::to_string(picture_of({"ww", "ww"}).size()) + ") runs past the end of the file (" +
                    std::to_string(wall4 + 3) + " bytes)",
                "the picture of patch WALL4 (doom2.wad) is damaged: its lump has 3 bytes, "
                "fewer than a picture's 8-byte header",
                "patch wall3 has no lump in the WAD (offset 0 and size 0 in PATCINDX.DAT)"}));
}

TEST(Iwad, APageThatBecomesTheIwadDuringTheRunIsRefusedBeforeItIsMade) {
  MemoryFileSystem fs;
  fs.put("mytex.wad", test_pwad());
  const Bytes iwad = TestIwad().builder.build();
  fs.put("doom2.wad", iwad);
  fs.after_create = [&](const std::string& name) {
    if (name == "PATCINDX.DAT") fs.make_link("page.html", "doom2.wad");
  };
  RunOutcome outcome = run_with(fs, {"-g", "page.html", "-i", "doom2.wad", "mytex.wad"});
  EXPECT_EQ(outcome.status, kFileInUse);
  EXPECT_TRUE(outcome.out.ends_with("Runtime error 026 at 0006:0070.\r\n")) << lines(outcome.out);
  EXPECT_EQ(outcome.err, kOrderLine + kCountLine +
                             "keldrave: warning: 1 of the 5 patch names in PNAMES has no lump in the WAD; "
                             "PATCINDX.DAT gives it offset 0 and size 0:\n"
                             "keldrave: WALL3\n"
                             "keldrave: warning: the game would stop or misbehave on 1 texture:\n"
                             "keldrave: T3 (patch wall3 has no lump)\n"
                             "keldrave: cannot create page.html in /home/doomer/wads: it is the IWAD, which "
                             "keldrave only reads\n"
                             "keldrave: WALLLIST.DAT and PATCINDX.DAT are complete\n");
  EXPECT_EQ(fs.contents("doom2.wad"), iwad);
}

// An IWAD whose header is odd but whose directory can be read: a warning
// first, and the run goes on.
TEST(Iwad, AnOddHeaderIsSaidAndTheRunGoesOn) {
  const std::string no_lumps =
      "keldrave: warning: 3 of the 5 patch names in PNAMES have no lump in the WAD; PATCINDX.DAT gives them "
      "offset 0 and size 0:\n"
      "keldrave: WALL1 WALL3 WALL4\n";
  struct Case {
    const char* what;
    Bytes iwad;
    std::string err;
  } cases[] = {
      {"a PWAD header", as_pwad(TestIwad().builder.build()),
       "keldrave: warning: the IWAD doom2.wad begins with PWAD: it is a PWAD, not an IWAD; it was read as "
       "the "
       "IWAD all the same\n" +
           kOrderLine + kCountLine +
           "keldrave: warning: 1 of the 5 patch names in PNAMES has no lump in the WAD; PATCINDX.DAT gives "
           "it "
           "offset 0 and size 0:\n"
           "keldrave: WALL3\n"},
      {"no lumps", WadBuilder().build(),
       "keldrave: warning: the IWAD doom2.wad has no lumps; no patch or palette comes from it\n" +
           kOrderLine + no_lumps},
      {"a negative lump count", TestIwad().builder.lump_count(-1).build(),
       "keldrave: warning: the IWAD doom2.wad has no lumps: its header gives a lump count of -1; no patch or "
       "palette comes from it\n" +
           kOrderLine + no_lumps},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put("mytex.wad", test_pwad());
    fs.put("doom2.wad", c.iwad);
    RunOutcome outcome = run_with(fs, {"-i", "doom2.wad", "mytex.wad"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_TRUE(fs.exists("PATCINDX.DAT"));
  }
}

// The bad IWADs, on both backends: status 1 before anything is written,
// nothing on standard output, and the words of the stop.
template <typename Backend>
class BadIwad : public BackendRuns<Backend> {};

TYPED_TEST_SUITE(BadIwad, Backends, BackendNames);

TYPED_TEST(BadIwad, IsRefusedBeforeAnythingIsWritten) {
  TypeParam& b = this->backend;
  b.put("mytex.wad", test_pwad());
  const Bytes iwad = TestIwad().builder.build();
  b.put("short.wad", Bytes(iwad.begin(), iwad.begin() + 5));
  b.put("cut.wad", Bytes(iwad.begin(), iwad.end() - 20));
  b.put("empty.wad", {});
  b.put("nowhere.wad", WadBuilder().lump("A", {1}).directory_offset(-16).build());
  b.make_directory("folder.wad");
  const std::string notes = "Notes on the map: the red key opens the north door.\n";
  b.put("notes.txt", Bytes(notes.begin(), notes.end()));
  Bytes zip = {'P', 'K', 3, 4};
  zip.resize(40);
  b.put("textures.pk3", zip);
  // One entry, its directory exactly at the end of the file: not one of its
  // bytes is there.
  b.put("atend.wad", WadBuilder().lump_count(1).build());
  b.make_link("hard.wad", "mytex.wad");
  const bool symbolic = b.make_symbolic_link("soft.wad", "mytex.wad").empty();
  const std::string prefix = "keldrave: the IWAD ";
  struct Case {
    std::string iwad;
    std::string err;
  } cases[] = {
      {"none.wad", "keldrave: cannot open the IWAD " + b.path("none.wad") + ": " +
                       b.fs().reason(code_from_errno(ENOENT)) + "\n"},
      {"folder.wad", "keldrave: cannot open the IWAD " + b.path("folder.wad") + ": it is a folder\n"},
      {"short.wad", prefix + b.path("short.wad") +
                        ": the 12-byte header at offset 0 runs past the end of the file (5 bytes)\n"},
      {"empty.wad", prefix + b.path("empty.wad") +
                        ": the 12-byte header at offset 0 lies past the end of the file (0 bytes)\n"},
      {"cut.wad", prefix + b.path("cut.wad") + ": the directory of 10 entries at offset " +
                      std::to_string(iwad.size() - size_t{10} * 16) + " runs past the end of the file (" +
                      std::to_string(iwad.size() - 20) +
                      " bytes); the file looks cut short, as by an incomplete download\n"},
      {"nowhere.wad", prefix + b.path("nowhere.wad") +
                          ": the directory of 1 entries at offset -16 lies before the start of the file; the "
                          "file looks cut short, as by an incomplete download\n"},
      // The words a WAD of the same bytes gets.
      {"notes.txt", prefix + b.path("notes.txt") + " does not begin with IWAD or PWAD: it is not a WAD\n"},
      {"textures.pk3", prefix + b.path("textures.pk3") +
                           " does not begin with IWAD or PWAD: it is a zip archive, such as a .pk3, which "
                           "keldrave does not read\n"},
      {"atend.wad", prefix + b.path("atend.wad") +
                        ": the directory of 1 entries at offset 12 lies past the end of the file (12 bytes); "
                        "the file looks cut short, as by an incomplete download\n"},
      {"mytex.wad", prefix + b.path("mytex.wad") + " is " + b.path("mytex.wad") +
                        ", the WAD being read; --iwad names the IWAD that the game loads before it\n"},
      {"hard.wad", prefix + b.path("hard.wad") + " is " + b.path("mytex.wad") +
                       ", the WAD being read; --iwad names the IWAD that the game loads before it\n"},
      {symbolic ? "soft.wad" : "hard.wad", prefix + b.path(symbolic ? "soft.wad" : "hard.wad") + " is " +
                                               b.path("mytex.wad") +
                                               ", the WAD being read; --iwad names the IWAD that the game "
                                               "loads before it\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iwad);
    RunOutcome outcome = this->run(
        {"-o", b.path("out"), "--iwad", b.path(c.iwad), b.path("mytex.wad"), "-g", b.path("page.html")});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(b.fs().kind_of(b.path("out")), FileKind::none);
    EXPECT_FALSE(b.exists("page.html"));
    EXPECT_EQ(b.contents("mytex.wad"), test_pwad());
  }
#ifndef _WIN32
  // A file that is not an ordinary one: a named pipe, which nobody writes.
  if constexpr (std::is_same_v<TypeParam, OsBackend>) {
    ASSERT_EQ(::mkfifo(b.path("pipe.wad").c_str(), 0600), 0);
    RunOutcome outcome = this->run({"-o", b.path("out"), "-i", b.path("pipe.wad"), b.path("mytex.wad")});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err,
              "keldrave: cannot open the IWAD " + b.path("pipe.wad") + ": not an ordinary file\n");
    EXPECT_EQ(b.fs().kind_of(b.path("out")), FileKind::none);
  }
#endif
}

TYPED_TEST(BadIwad, NoFileOfTheRunIsWrittenOverIt) {
  TypeParam& b = this->backend;
  b.put("mytex.wad", test_pwad());
  const Bytes iwad = TestIwad().builder.build();
  b.make_directory("out");
  b.put("out/WALLLIST.DAT", iwad);
  b.put("page.html", iwad);
  const std::string sep = kWindows ? "\\" : "/";  // where the run joins a folder and a name
  struct Case {
    std::string iwad;
    std::vector<std::string> args;
    std::string out;
    std::string err;
  } cases[] = {
      {"out/WALLLIST.DAT",
       {"-o", b.path("out")},
       "Runtime error 026 at 0001:00E0.\r\n",
       "keldrave: cannot create WALLLIST.DAT in /home/doomer/wads" + sep +
           "out: it is the IWAD, which keldrave "
           "only reads\n"
           "keldrave: out" +
           sep + "WALLLIST.DAT and out" + sep + "PATCINDX.DAT are untouched\n"},
      {"page.html",
       {"-o", b.path("out"), "-g", b.path("page.html")},
       "Runtime error 026 at 0006:0010.\r\n",
       "keldrave: cannot create page.html in /home/doomer/wads: it is the IWAD, which keldrave only reads\n"
       "keldrave: out" +
           sep + "WALLLIST.DAT and out" + sep + "PATCINDX.DAT are untouched\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iwad);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--iwad", b.path(c.iwad), b.path("mytex.wad")});
    RunOutcome outcome = this->run(args);
    EXPECT_EQ(outcome.status, kFileInUse);
    EXPECT_EQ(outcome.out, c.out);
    if constexpr (std::is_same_v<TypeParam, MemoryBackend>) {
      EXPECT_EQ(outcome.err, c.err);
    }
    EXPECT_EQ(b.contents(c.iwad), iwad);
    EXPECT_FALSE(b.exists("out/TEXTURE1.DAT"));
  }
}

TEST(Iwad, TheIwadsBytesCountInTheLimitsOfWork) {
  // An IWAD of 8 MiB, and two PWADs whose work passes the floors of a WAD
  // alone. 80 textures of 1 by 1 use in turn two patch lumps of 1 MiB: their
  // checks read each lump again 39 times, 90 million units in all, past
  // 2^26. 250 entries of one definition that claims 32,767 patches: the
  // listing reads all it claims for each, 1.3 million units, 330 million in
  // all, past 2^28. The IWAD's bytes count with the PWAD's: 168 million
  // units for the checks, 1,075 million for the listing.
  WadBuilder iwad = TestIwad().builder;
  iwad.lump("FILLER", Bytes(size_t{8} << 20, 0));
  std::vector<TextureDef> small;
  small.reserve(80);
  for (int i = 0; i < 80; ++i) small.push_back({"T" + std::to_string(100 + i), 1, 1, {uint16_t(i % 2)}});
  Bytes big = picture_of({"a"});
  big.resize(size_t{1} << 20, 0);
  Bytes claims;
  put32(claims, 250);
  for (int32_t i = 0; i < 250; ++i) put32(claims, 4 + 4 * 250);
  put_name(claims, "BIG");
  put32(claims, 0);
  put16(claims, 64);
  put16(claims, 128);
  put32(claims, 0);
  put16(claims, 0x7FFF);
  // One patch entry: x, y, patch 0, step dir 1, colour map 0.
  for (uint16_t value : {0, 0, 0, 1, 0}) put16(claims, value);
  struct Case {
    const char* what;
    Bytes pwad;
    std::string line;  // of standard error, where the work of the WAD alone runs out
  } cases[] = {
      {"checks", as_pwad(gallery_wad(small, {{"P1", big}, {"P2", big}}, false)),
       "keldrave: warning: the game's rules are checked on the first 57 of the 80 textures it loads: "
       "the rest would take more work than this WAD's size allows\n"},
      {"listing",
       as_pwad(WadBuilder()
                   .lump("TEXTURE1", claims)
                   .lump("PNAMES", pnames_lump({"P1"}))
                   .marker("P_START")
                   .lump("P1", picture_of({"a"}))
                   .build()),
       "keldrave: warning: list.json lists 203 of 250 textures: the rest would take more work than "
       "this WAD's size allows\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put("doom2.wad", iwad.build());
    fs.put("mytex.wad", c.pwad);
    const RunOutcome alone = run_with(fs, {"mytex.wad", "-l", "list.json"});
    EXPECT_EQ(alone.status, 0);
    EXPECT_NE(alone.err.find(c.line), std::string::npos) << alone.err;
    const RunOutcome played = run_with(fs, {"mytex.wad", "-l", "list.json", "--iwad", "doom2.wad"});
    EXPECT_EQ(played.status, 0);
    EXPECT_EQ(played.err.find("warning: the game's rules are checked"), std::string::npos) << played.err;
    EXPECT_EQ(played.err.find("warning: list.json lists"), std::string::npos) << played.err;
  }
}

}  // namespace
}  // namespace keldrave
