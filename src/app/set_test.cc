// Whole runs of a loaded set: the IWAD, the WADs of --file and the WAD in
// the order of the command line. The index and the transcript stay those of
// the WAD alone; standard error says the load order; a file named twice, or
// one that cannot be read, stops the run before anything is written; every
// file of the set is guarded as the WAD is.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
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

std::string text_of(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// The IWAD: PLAYPAL, TEXTURE1 and PNAMES of its own, and the patches WALL1
// and WALL2.
Bytes test_iwad() {
  return WadBuilder()
      .lump("PLAYPAL", playpal_lump())
      .lump("TEXTURE1", texture_lump({{"BASE", 2, 2, {0}}}))
      .lump("PNAMES", pnames_lump({"WALL1", "WALL2"}))
      .marker("P_START")
      .lump("WALL1", picture_of({"aa", "aa"}))
      .lump("WALL2", picture_of({"bb", "bb"}))
      .marker("P_END")
      .build();
}

// A patch pack: patches only, WALL2 drawn anew.
Bytes patch_pack() {
  return WadBuilder().marker("P_START").lump("WALL2", picture_of({"cc", "cc"})).marker("P_END").build();
}

// The modder's PWAD: textures of WALL1 and WALL2, neither of which it holds.
Bytes test_pwad() {
  Bytes wad = gallery_wad({{"T1", 2, 2, {0}}, {"T2", 2, 2, {1}}},
                          {{"WALL1", std::nullopt}, {"WALL2", std::nullopt}}, false);
  wad[0] = 'P';
  return wad;
}

struct SetFiles {
  MemoryFileSystem fs;
  SetFiles() {
    fs.put("doom2.wad", test_iwad());
    fs.put("pack.wad", patch_pack());
    fs.put("mytex.wad", test_pwad());
  }
};

TEST(LoadedSetRun, TheLoadOrderIsTheCommandLinesAndTheIndexTheWadsAlone) {
  SetFiles alone;
  const RunOutcome plain = run_in_memory(alone.fs, {"mytex.wad"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::string count =
      "keldrave: 2 of the 2 patch names in PNAMES have no lump in mytex.wad but one in another file of the "
      "set; their records are 0, 0, since the index points into mytex.wad alone\n";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--iwad", "doom2.wad", "--file", "pack.wad", "mytex.wad"},
       "keldrave: the game loads, in this order: doom2.wad, pack.wad, mytex.wad (the WAD being read)\n" +
           count},
      {{"mytex.wad", "-fpack.wad", "-i", "doom2.wad"},
       "keldrave: the game loads, in this order: doom2.wad, mytex.wad (the WAD being read), pack.wad\n" +
           count},
      // Without the IWAD: WALL1 is in no file of the set.
      {{"--file=pack.wad", "mytex.wad"},
       "keldrave: the game loads, in this order: pack.wad, mytex.wad (the WAD being read)\n"
       "keldrave: 1 of the 2 patch names in PNAMES has no lump in mytex.wad but one in pack.wad; its record "
       "is 0, 0, since the index points into mytex.wad alone\n"
       "keldrave: warning: 1 of the 2 patch names in PNAMES has no lump in the WAD; PATCINDX.DAT gives it "
       "offset 0 and size 0:\n"
       "keldrave: WALL1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    SetFiles set;
    const RunOutcome outcome = run_in_memory(set.fs, c.args);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, plain.out);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(set.fs.files(), alone.fs.files());
  }
}

// A patch the WAD holds, replaced by a later file: the page draws the
// game's lump and names its file, and the index's picture is the small one.
TEST(LoadedSetRun, APatchReplacedByALaterFileIsDrawnAsTheGameDrawsIt) {
  MemoryFileSystem fs;
  const Bytes own = picture_of({"ab", "cd"});
  fs.put("mytex.wad", gallery_wad({{"FIRST", 2, 2, {0}}, {"T", 2, 2, {0}}}, {{"WALL1", own}}));
  const Bytes pack = WadBuilder().lump("WALL1", picture_of({"ef", "gh"})).build();
  fs.put("pack.wad", pack);
  const RunOutcome outcome = run_in_memory(fs, {"mytex.wad", "-f", "pack.wad", "-g", "page.html"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::string html = text_of(fs.contents("page.html"));
  EXPECT_NE(html.find("Patches with no lump in the WAD, and those a later file replaces, are drawn from "
                      "pack.wad."),
            std::string::npos);
  const GalleryPage page = read_gallery_page(html);
  ASSERT_EQ(page.figures.size(), 2U);
  const PageFigure& figure = page.figures[1];
  EXPECT_EQ(figure.checks, "under-128; patch-differs");
  ASSERT_TRUE(figure.image && figure.index_image);
  EXPECT_EQ(rows_of(*figure.image), (std::vector<std::string>{"ef", "gh"}));
  EXPECT_EQ(rows_of(*figure.index_image), (std::vector<std::string>{"ab", "cd"}));
  const size_t own_at = 12 + playpal_lump().size() +
                        texture_lump({{"FIRST", 2, 2, {0}}, {"T", 2, 2, {0}}}).size() +
                        pnames_lump({"WALL1"}).size();
  EXPECT_NE(figure.caption.find("WALL1 (pack.wad) (0, 0)"), std::string::npos) << figure.caption;
  EXPECT_NE(figure.caption.find("the game draws WALL1 (pack.wad) from the lump at offset 12, " +
                                std::to_string(picture_of({"ef", "gh"}).size()) +
                                " bytes, of pack.wad; the index records the lump at offset " +
                                std::to_string(own_at) + ", " + std::to_string(own.size()) +
                                " bytes, which the small picture draws"),
            std::string::npos)
      << figure.caption;
}

// Each file of the set, on both backends: one named twice under any name
// and one that cannot be read stop the run with status 1 before anything is
// written, nothing on standard output.
template <typename Backend>
class BadSet : public BackendRuns<Backend> {};

TYPED_TEST_SUITE(BadSet, Backends, BackendNames);

TYPED_TEST(BadSet, IsRefusedBeforeAnythingIsWritten) {
  TypeParam& b = this->backend;
  b.put("doom2.wad", test_iwad());
  b.put("pack.wad", patch_pack());
  b.put("mytex.wad", test_pwad());
  b.make_link("again.wad", "pack.wad");
  b.make_link("mine.wad", "mytex.wad");
  const std::string notes = "Notes on the map.\n";
  b.put("notes.txt", Bytes(notes.begin(), notes.end()));
  const Bytes pack = patch_pack();
  b.put("cut.wad", Bytes(pack.begin(), pack.end() - 20));
  const std::string twice = ": the game would load one file twice; name each file once\n";
  struct Case {
    std::vector<std::string> files;  // each given with -f, then the WAD
    std::string err;
  } cases[] = {
      {{"pack.wad", "again.wad"},
       "keldrave: " + b.path("again.wad") + ", a WAD of --file, is " + b.path("pack.wad") +
           ", a WAD of --file" + twice},
      {{"mine.wad"},
       "keldrave: " + b.path("mytex.wad") + ", the WAD being read, is " + b.path("mine.wad") +
           ", a WAD of --file" + twice},
      {{"doom2.wad"},
       "keldrave: " + b.path("doom2.wad") + ", a WAD of --file, is " + b.path("doom2.wad") + ", the IWAD" +
           twice},
      // The WAD's words, naming the file, and the first bad file only.
      {{"pack.wad", "notes.txt", "cut.wad"},
       "keldrave: the WAD " + b.path("notes.txt") + " does not begin with IWAD or PWAD: it is not a WAD\n"},
      {{"cut.wad"},
       "keldrave: the WAD " + b.path("cut.wad") + ": the directory of 3 entries at offset " +
           std::to_string(pack.size() - 48) + " runs past the end of the file (" +
           std::to_string(pack.size() - 20) +
           " bytes); the file looks cut short, as by an incomplete download\n"},
      {{"none.wad"},
       "keldrave: cannot open the WAD " + b.path("none.wad") + ": " + b.fs().reason(code_from_errno(ENOENT)) +
           "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.files));
    std::vector<std::string> args{"-o", b.path("out"), "-i", b.path("doom2.wad"), "-g", b.path("page.html")};
    for (const std::string& file : c.files) args.insert(args.end(), {"-f", b.path(file)});
    args.push_back(b.path("mytex.wad"));
    const RunOutcome outcome = this->run(args);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(b.fs().kind_of(b.path("out")), FileKind::none);
    EXPECT_FALSE(b.exists("page.html"));
    EXPECT_EQ(b.contents("pack.wad"), pack);
  }
}

// The game's TEXTURE1, TEXTURE2 or PNAMES in another file of the set, read
// only for a page, a listing or PNG files: bad input there stops the run
// before anything is written, in the WAD's words naming that file; under
// --no-index, the WAD's own as well, with no transcript.
TEST(LoadedSetRun, BadInputInTheGamesLumpsOfAnyFileStopsTheRun) {
  Bytes short_names;
  put32(short_names, 50);
  put_name(short_names, "WALL1");
  const Bytes bad_texture1 = WadBuilder().entry("TEXTURE1", 100000000, -5).build();
  const Bytes bad_pnames = WadBuilder()
                               .lump("TEXTURE1", texture_lump({{"T1", 2, 2, {0}}}))
                               .lump("PNAMES", short_names)
                               .lump("TEXTURE2", texture_lump({{"T2", 2, 2, {0}}}))
                               .build();
  const Bytes bad_texture2 = WadBuilder().entry("TEXTURE2", 12, 40).build();
  struct Case {
    std::vector<std::string> args;  // besides the page's
    Bytes bad;                      // bad.wad
    std::string out;
    std::string err;
  } cases[] = {
      {{"mytex.wad", "-f", "bad.wad"},
       bad_texture1,
       "Error reading DOOM.WAD\r\n",
       "keldrave: the game loads, in this order: mytex.wad (the WAD being read), bad.wad\n"
       "keldrave: bad.wad: the texture count of TEXTURE1 at offset 100000000 lies past the end of the file "
       "(28 bytes)\n"
       "keldrave: WALLLIST.DAT and PATCINDX.DAT are untouched\n"},
      {{"-i", "doom2.wad", "mytex.wad", "-f", "bad.wad"},
       bad_pnames,
       "Error reading DOOM.WAD\r\n",
       "keldrave: the game loads, in this order: doom2.wad, mytex.wad (the WAD being read), bad.wad\n"
       "keldrave: bad.wad: the list of 50 patch names in PNAMES at offset 56 runs past the end of the file "
       "(152 bytes)\n"
       "keldrave: WALLLIST.DAT and PATCINDX.DAT are untouched\n"},
      {{"-i", "doom2.wad", "mytex.wad", "-f", "bad.wad"},
       bad_texture2,
       "Error reading DOOM.WAD\r\n",
       "keldrave: the game loads, in this order: doom2.wad, mytex.wad (the WAD being read), bad.wad\n"
       "keldrave: bad.wad: texture 1 of TEXTURE2 at offset 52 lies past the end of the file (28 bytes)\n"
       "keldrave: WALLLIST.DAT and PATCINDX.DAT are untouched\n"},
      {{"-n", "-i", "doom2.wad", "bad.wad"},
       bad_texture1,
       "",
       "keldrave: the game loads, in this order: doom2.wad, bad.wad (the WAD being read)\n"
       "keldrave: bad.wad: the texture count of TEXTURE1 at offset 100000000 lies past the end of the file "
       "(28 bytes)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    SetFiles set;
    set.fs.put("bad.wad", c.bad);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-g", "page.html"});
    const RunOutcome outcome = run_in_memory(set.fs, args);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
    for (const char* file : {"WALLLIST.DAT", "PATCINDX.DAT", "TEXTURE1.DAT", "page.html"})
      EXPECT_FALSE(set.fs.exists(file)) << file;
  }
}

// A WAD of --file is read as the WAD is: no output, page or standard
// stream is it.
TEST(LoadedSetRun, NoFileOfTheRunIsAWadOfTheSet) {
  SetFiles set;
  set.fs.put("page.html", patch_pack());
  const RunOutcome page = run_in_memory(set.fs, {"-f", "page.html", "-g", "page.html", "mytex.wad"});
  EXPECT_EQ(page.status, kFileInUse);
  EXPECT_EQ(page.err,
            "keldrave: cannot create page.html in /home/doomer/wads: it is a WAD of --file, which keldrave "
            "only reads\n"
            "keldrave: WALLLIST.DAT and PATCINDX.DAT are untouched\n");
  EXPECT_EQ(set.fs.contents("page.html"), patch_pack());
  MemoryConsole console;
  console.output_file = "pack.wad";
  const RunOutcome out = run_in_memory(set.fs, console, {"-f", "pack.wad", "mytex.wad"});
  EXPECT_EQ(out.status, kFileInUse);
  EXPECT_EQ(out.err,
            "keldrave: standard output is pack.wad, a WAD of --file, which keldrave never writes to\n");
  EXPECT_EQ(set.fs.contents("pack.wad"), patch_pack());
}

}  // namespace
}  // namespace keldrave

namespace keldrave {
namespace {

using Json = nlohmann::json;

// With --no-index over a map WAD and over a patch-replacement pack: no
// index, no transcript, the game's textures on the page and in the listing,
// each patch from the lump the game draws.
TEST(NoIndex, TheGamesTexturesOverAMapWadAndAPatchPack) {
  struct Case {
    const char* what;
    Bytes wad;
    std::string caption;  // BASE's patches, as its caption gives them
    std::vector<std::string> rows;
    bool from_iwad;  // BASE's patch is drawn from the IWAD: the listing's "game" names it
  } cases[] = {
      {"a WAD of a map's marker and no lumps of a map",
       WadBuilder().marker("MAP01").lump("DEMO1", {1, 2}).build(),
       "WALL1 (doom2.wad) (0, 0)",
       {"aa", "aa"},
       true},
      {"a patch pack",
       WadBuilder().marker("P_START").lump("WALL1", picture_of({"cc", "cc"})).marker("P_END").build(),
       "WALL1 (0, 0)",
       {"cc", "cc"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put("doom2.wad", test_iwad());
    fs.put("mine.wad", c.wad);
    const RunOutcome outcome =
        run_in_memory(fs, {"-n", "-i", "doom2.wad", "mine.wad", "-g", "page.html", "--list=list.json"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err,
              "keldrave: the game loads, in this order: doom2.wad, mine.wad (the WAD being read)\n");
    for (const char* index : {"WALLLIST.DAT", "PATCINDX.DAT", "TEXTURE1.DAT", "TEXTURE2.DAT"})
      EXPECT_FALSE(fs.exists(index)) << index;
    const std::string page_text = text_of(fs.contents("page.html"));
    // No WALLLIST.DAT: the page's head names the game's order and the set.
    EXPECT_NE(page_text.find("1 wall texture, in the game's order, TEXTURE1's then TEXTURE2's;"),
              std::string::npos);
    EXPECT_EQ(page_text.find("WALLLIST.DAT"), std::string::npos);
    EXPECT_NE(page_text.find("<p>From the set of doom2.wad and mine.wad. "), std::string::npos);
    const GalleryPage page = read_gallery_page(page_text);
    ASSERT_EQ(page.figures.size(), 1U);
    EXPECT_EQ(page.figures[0].name, "BASE");
    EXPECT_NE(page.figures[0].caption.find("<span class=\"patches\">" + c.caption + "</span>"),
              std::string::npos)
        << page.figures[0].caption;
    ASSERT_TRUE(page.figures[0].image);
    EXPECT_EQ(rows_of(*page.figures[0].image), c.rows);
    const Json listing = Json::parse(text_of(fs.contents("list.json")));
    ASSERT_EQ(listing["textures"].size(), 1U);
    const Json& base = listing["textures"][0];
    EXPECT_EQ(base["name"], "BASE");
    EXPECT_EQ(base["lump"], "TEXTURE1");
    EXPECT_EQ(base["checks"]["never-drawn"], Json::array());
    if (!c.from_iwad) {
      EXPECT_FALSE(base["patches"][0].contains("game")) << base.dump();
    } else {
      // The IWAD's own lump of WALL1: its offset and size there.
      EXPECT_EQ(base["patches"][0]["game"]["file"], "doom2.wad");
      EXPECT_EQ(base["patches"][0]["game"]["offset"], base["patches"][0]["offset"]);
    }
    EXPECT_EQ(listing["patches"].size(), 2U);
  }
}

TEST(NoIndex, ASetWithoutTexture1AndTheMisuses) {
  MemoryFileSystem fs;
  fs.put("maps.wad", WadBuilder().marker("MAP01").lump("THINGS", {1, 2}).build());
  RunOutcome outcome = run_in_memory(fs, {"-n", "maps.wad", "-g", "page.html"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "keldrave: maps.wad has no TEXTURE1 lump: the game has no wall textures to show\n");
  EXPECT_FALSE(fs.exists("page.html"));
  fs.put("pack.wad", patch_pack());
  outcome = run_in_memory(fs, {"-n", "-i", "maps.wad", "pack.wad", "-g", "page.html"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err,
            "keldrave: the game loads, in this order: maps.wad, pack.wad (the WAD being read)\n"
            "keldrave: no file of the set has a TEXTURE1 lump: the game has no wall textures to show\n");
  EXPECT_FALSE(fs.exists("page.html"));
  fs.remove("pack.wad");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-n", "maps.wad"},
       "keldrave: --no-index writes only a page, a listing or PNG files; name one with -g, -l or -p\n"},
      {{"--no-index", "-o", "out", "-l", "l.json", "maps.wad"},
       "keldrave: -o names the folder of the index files, which --no-index does not write\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    outcome = run_in_memory(fs, c.args);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(outcome.out.starts_with("ERROR: Unable to open DOOM.WAD")) << outcome.out;
    EXPECT_EQ(outcome.err, c.err);
  }
  EXPECT_EQ(fs.files().size(), 1U);
}

}  // namespace
}  // namespace keldrave

namespace keldrave {
namespace {

using Json = nlohmann::json;

// The three files of a modder's set, each with words of where its
// textures and patches come from: the pack's WALL2, which replaces the
// IWAD's, and the WAD's T1, which replaces the pack's of the name.
TEST(Provenance, ThePageAndTheListingSayWhereEachTextureAndPatchComesFrom) {
  MemoryFileSystem fs;
  fs.put("doom2.wad", test_iwad());
  fs.put("pack.wad", WadBuilder()
                         .lump("TEXTURE1", texture_lump({{"T1", 2, 2, {0}}}))
                         .lump("PNAMES", pnames_lump({"WALL2"}))
                         .lump("WALL2", picture_of({"cc", "cc"}))
                         .build());
  fs.put("mytex.wad", test_pwad());
  const RunOutcome outcome = run_in_memory(
      fs, {"-i", "doom2.wad", "--file", "pack.wad", "mytex.wad", "-g", "page.html", "-l", "list.json"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::string html = text_of(fs.contents("page.html"));
  const GalleryPage page = read_gallery_page(html);
  ASSERT_EQ(page.figures.size(), 2U);
  EXPECT_NE(
      page.figures[0].caption.find("<span class=\"file\">from mytex.wad; its definition replaces that of "
                                   "pack.wad</span>"),
      std::string::npos)
      << page.figures[0].caption;
  EXPECT_NE(page.figures[1].caption.find("<span class=\"file\">from mytex.wad; its patch WALL2 of pack.wad "
                                         "replaces that of doom2.wad</span>"),
            std::string::npos)
      << page.figures[1].caption;
  const size_t t2 = html.find("<figure data-name=\"t2\"");
  ASSERT_NE(t2, std::string::npos);
  EXPECT_EQ(
      html.substr(t2, html.find('>', t2) - t2),
      "<figure data-name=\"t2\" data-patches=\"wall2\" data-kinds=\"under-128\" style=\"--w:2px;--h:2px\" "
      "data-file=\"mytex.wad\" data-replaced");
  EXPECT_NE(html.find("<p id=\"files\">Textures by the file they come from: mytex.wad 2."),
            std::string::npos);
  const Json listing = Json::parse(text_of(fs.contents("list.json")));
  EXPECT_EQ(listing["set"],
            Json::parse(R"([{"file": "doom2.wad", "lumps": 7}, {"file": "pack.wad", "lumps": 3},
                                             {"file": "mytex.wad", "lumps": 4}])"));
  const Json& t1 = listing["textures"][0];
  EXPECT_EQ(t1["file"], "mytex.wad");
  EXPECT_EQ(t1["replaces"], Json::array({"pack.wad"}));
  EXPECT_EQ(t1["replaced_by"], Json::array());
  const Json& wall2 = listing["textures"][1]["patches"][0];
  EXPECT_EQ(wall2["file"], "pack.wad");
  EXPECT_EQ(wall2["replaces"], Json::array({"doom2.wad"}));
  EXPECT_EQ(listing["patches"][1]["file"], "pack.wad");
  EXPECT_EQ(listing["patches"][0]["replaces"], Json::array());
}

// A later pack's TEXTURE1 replaces the WAD's: the outputs show the game's
// textures, and say which of the WAD's own the game no longer has; beside
// it, the clean case of a pack before the WAD.
TEST(Provenance, ALaterTexture1ReplacesTheWads) {
  // Under -n as well, where the WAD's own textures are read from its lumps.
  for (const auto& [later, no_index] :
       {std::pair{true, false}, {false, false}, {true, true}, {false, true}}) {
    SCOPED_TRACE(testing::Message() << later << no_index);
    MemoryFileSystem fs;
    fs.put("doom2.wad", test_iwad());
    fs.put("pack.wad",
           WadBuilder().lump("TEXTURE1", texture_lump({{"OTHER", 2, 2, {1}}, {"T2", 2, 2, {0}}})).build());
    fs.put("mytex.wad", test_pwad());
    std::vector<std::string> args{"-i", "doom2.wad", "mytex.wad", "-g", "page.html", "-l", "list.json"};
    args.insert(later ? args.end() : args.begin(), {"-f", "pack.wad"});
    if (no_index) args.insert(args.begin(), "-n");
    const RunOutcome outcome = run_in_memory(fs, args);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const GalleryPage page = read_gallery_page(text_of(fs.contents("page.html")));
    const Json listing = Json::parse(text_of(fs.contents("list.json")));
    std::vector<std::string> shown;
    for (const PageFigure& figure : page.figures) shown.push_back(figure.name);
    const std::string line =
        "keldrave: warning: the TEXTURE1 of pack.wad replaces that of mytex.wad: the game has none of 1 of "
        "its 2 "
        "textures (T1); the outputs show the game's textures\n";
    if (later) {
      EXPECT_EQ(shown, (std::vector<std::string>{"OTHER", "T2"}));
      EXPECT_NE(outcome.err.find(line), std::string::npos) << outcome.err;
      EXPECT_EQ(listing["textures"][1]["name"], "T2");
      EXPECT_EQ(listing["textures"][1]["file"], "pack.wad");
      EXPECT_EQ(listing["textures"][1]["replaces"], Json::array({"mytex.wad"}));
    } else {
      EXPECT_EQ(shown, (std::vector<std::string>{"T1", "T2"}));
      EXPECT_EQ(outcome.err.find("warning: the TEXTURE1"), std::string::npos) << outcome.err;
    }
  }
}

// With --no-index, the IWAD's TEXTURE2 read through the PWAD's PNAMES, whose
// names come in another order: its patch number 1 is the PWAD's WALL1.
TEST(NoIndex, TheIwadsTexture2ReadThroughAPwadsPnames) {
  MemoryFileSystem fs;
  fs.put("doom2.wad", WadBuilder()
                          .lump("PLAYPAL", playpal_lump())
                          .lump("TEXTURE1", texture_lump({{"BASE", 2, 2, {0}}}))
                          .lump("TEXTURE2", texture_lump({{"SECOND", 2, 2, {1}}}))
                          .lump("PNAMES", pnames_lump({"WALL1", "WALL2"}))
                          .lump("WALL1", picture_of({"aa", "aa"}))
                          .lump("WALL2", picture_of({"bb", "bb"}))
                          .build());
  fs.put("pwad.wad", WadBuilder()
                         .lump("TEXTURE1", texture_lump({{"MINE", 2, 2, {0}}}))
                         .lump("PNAMES", pnames_lump({"WALL2", "WALL1"}))
                         .build());
  const RunOutcome outcome =
      run_in_memory(fs, {"-n", "-i", "doom2.wad", "pwad.wad", "-l", "list.json", "-g", "p.html"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const Json listing = Json::parse(text_of(fs.contents("list.json")));
  ASSERT_EQ(listing["textures"].size(), 2U);
  EXPECT_EQ(listing["textures"][0]["name"], "MINE");
  EXPECT_EQ(listing["textures"][1]["name"], "SECOND");
  EXPECT_EQ(listing["textures"][1]["lump"], "TEXTURE2");
  EXPECT_EQ(listing["textures"][1]["patches"][0]["name"], "WALL1");
  const GalleryPage page = read_gallery_page(text_of(fs.contents("p.html")));
  ASSERT_EQ(page.figures.size(), 2U);
  ASSERT_TRUE(page.figures[1].image);
  EXPECT_EQ(rows_of(*page.figures[1].image), (std::vector<std::string>{"aa", "aa"}));
}

}  // namespace
}  // namespace keldrave
