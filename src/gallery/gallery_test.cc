// The gallery of whole runs on the in-memory file system: builder WADs,
// their page read back as another tool would, each image decoded and
// compared pixel for pixel.
#include "gallery/gallery.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "fs/path.h"
#include "picture/composition.h"
#include "testing/gallery_page.h"
#include "testing/memory_console.h"
#include "testing/run_in_memory.h"
#include "testing/text_sink.h"
#include "testing/wad_builder.h"
#include "wad/texture_definition.h"

namespace keldrave {
namespace {

std::string text_of(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

GalleryPage page_of_run(MemoryFileSystem& fs, const Bytes& wad) {
  fs.put("DOOM.WAD", wad);
  RunOutcome outcome = run_in_memory(fs, {"--gallery", "page.html"});
  EXPECT_EQ(outcome.status, 0) << outcome.out;
  return read_gallery_page(text_of(fs.contents("page.html")));
}

Bytes without_last(Bytes bytes, size_t n) {
  bytes.resize(bytes.size() - n);
  return bytes;
}

Bytes with_column_offset(Bytes bytes, size_t column, int32_t offset) {
  Bytes value;
  put32(value, offset);
  std::copy(value.begin(), value.end(),
            bytes.begin() + static_cast<std::ptrdiff_t>(column_offset_at(column)));
  return bytes;
}

TEST(Gallery, TexturesAreComposedFromTheIndexPixelForPixel) {
  const Bytes ab_cd = picture_of({"ab", "cd"});
  // Column 1 of this picture ends with "f", its padding and the end of the
  // column: without those three bytes its post runs past the lump's end.
  const Bytes ab_cd_ef = picture_of({"ab", "cd", "ef"});
  struct Case {
    const char* what;
    TextureDef texture;
    std::vector<GalleryPatch> patches;
    std::vector<std::string> rows;  // the image; none: no image
    std::vector<std::string> marks;
  } cases[] = {
      {"one patch", {"T", 3, 2, {0}}, {{"P1", picture_of({"abc", "def"})}}, {"abc", "def"}, {}},
      {"two that overlap: the later covers the earlier where its posts are",
       {"T", 4, 3, {0, 1}, {{0, 0}, {2, 1}}},
       {{"P1", picture_of({"aaa", "aaa", "aaa"})}, {"P2", picture_of({"bb", ".b"})}},
       {"aaa.", "aabb", "aaab"},
       {}},
      {"negative origins",
       {"T", 2, 2, {0}, {{-1, -1}}},
       {{"P1", picture_of({"abc", "def", "ghi"})}},
       {"ef", "hi"},
       {}},
      // Each post keeps its pixels at their own rows: the one of column 1
      // starts above the top edge, and its first pixel is cut off, not
      // shifted down to row 0.
      {"clipped at each edge",
       {"T", 3, 3, {0}, {{-1, -1}}},
       {{"P1", picture_of({"abcde", "fghij", "klmno", "pqrst", "uvwxy"})}},
       {"ghi", "lmn", "qrs"},
       {}},
      {"a transparent gap between posts",
       {"T", 2, 4, {0, 1}},
       {{"P1", picture_of({"a", "a", "a", "a"})}, {"P2", picture_of({"bb", "..", "bb", "b."})}},
       {"bb", "a.", "bb", "b."},
       {}},
      {"a missing patch",
       {"T", 2, 2, {1, 0}},
       {{"P1", ab_cd}, {"GONE", std::nullopt}},
       {"ab", "cd"},
       {"patch GONE has no lump in the WAD (offset 0 and size 0 in PATCINDX.DAT)"}},
      {"a post past the end of its lump",
       {"T", 2, 3, {0}},
       {{"P1", without_last(ab_cd_ef, 3)}},
       {"ab", "cd", "e."},
       {"the picture of patch P1 is damaged: a post of column 1 runs past the end of its lump (" +
        std::to_string(ab_cd_ef.size() - 3) + " bytes)"}},
      {"a column offset outside its lump",
       {"T", 2, 2, {0}},
       {{"P1", with_column_offset(ab_cd, 0, 9999)}},
       {".b", ".d"},
       {"the picture of patch P1 is damaged: column 0 starts at byte 9999, outside its lump (" +
        std::to_string(ab_cd.size()) + " bytes)"}},
      {"a column without its end",
       {"T", 2, 2, {0}},
       {{"P1", without_last(ab_cd, 1)}},
       {"ab", "cd"},
       {"the picture of patch P1 is damaged: column 1 runs past the end of its lump (" +
        std::to_string(ab_cd.size() - 1) + " bytes)"}},
      // Column 1 keeps the first byte of its post only.
      {"a post cut after its row",
       {"T", 2, 2, {0}},
       {{"P1", without_last(ab_cd, 6)}},
       {"a.", "c."},
       {"the picture of patch P1 is damaged: a post of column 1 runs past the end of its lump (" +
        std::to_string(ab_cd.size() - 6) + " bytes)"}},
      {"a picture shorter than its column table",
       {"T", 2, 2, {0}},
       {{"P1", Bytes(ab_cd.begin(), ab_cd.begin() + 14)}},
       {"..", ".."},
       // The first damage of a picture is told.
       {"the picture of patch P1 is damaged: column 0 starts at byte 16, outside its lump (14 bytes)"}},
      {"an empty lump: damaged, not missing",
       {"T", 2, 2, {0}},
       {{"P1", Bytes{}}},
       {"..", ".."},
       {"the picture of patch P1 is damaged: its lump has 0 bytes, fewer than a picture's 8-byte header"}},
      {"a patch number past PNAMES",
       {"T", 2, 2, {0, 7}},
       {{"P1", ab_cd}},
       {"ab", "cd"},
       {"patch number 7 is not in PNAMES, which has 1 names"}},
      {"a width out of range",
       {"T", 5000, 2, {0}},
       {{"P1", ab_cd}},
       {},
       {"its width, 5000, is not between 1 and 4096: no image"}},
      {"a negative height",
       {"T", 2, static_cast<uint16_t>(-2), {0}},
       {{"P1", ab_cd}},
       {},
       {"its height, -2, is not between 1 and 4096: no image"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    GalleryPage page = page_of_run(fs, gallery_wad({c.texture}, c.patches));
    ASSERT_EQ(page.figures.size(), 1u);
    const PageFigure& figure = page.figures[0];
    EXPECT_EQ(figure.name, "T");
    EXPECT_EQ(figure.marks, c.marks);
    EXPECT_EQ(page.marked, c.marks.empty() ? 0 : 1);
    if (c.rows.empty()) {
      EXPECT_FALSE(figure.image);
      continue;
    }
    ASSERT_TRUE(figure.image);
    EXPECT_EQ(figure.width, figure.image->width);
    EXPECT_EQ(figure.height, figure.image->height);
    // Each pixel: '?' would stand for a colour, or an alpha, not expected.
    EXPECT_EQ(rows_of(*figure.image), c.rows);
  }
}

TEST(Gallery, ThePageSaysWhereItsColoursAndTexturesComeFrom) {
  // No PLAYPAL: a grey ramp. Names as the words on standard error escape
  // them, then as HTML does.
  const Bytes wad = WadBuilder()
                        .lump("TEXTURE1", texture_lump({{"<A&'>", 1, 1, std::vector<uint16_t>(70, 0)}}))
                        .lump("TEXTURE2", texture_lump({{"\"Q", 1, 1}}))
                        .lump("PNAMES", pnames_lump({"P1"}))
                        .marker("P_START")
                        .lump("P1", picture_of({"a"}))
                        .build();
  MemoryFileSystem fs;
  GalleryPage page = page_of_run(fs, wad);
  const std::string html = text_of(fs.contents("page.html"));
  EXPECT_NE(
      html.find("The WAD has no PLAYPAL lump: the textures are drawn in a grey ramp (colour 0 black, 255 "
                "white)."),
      std::string::npos);
  EXPECT_EQ(page.summary, "2 wall textures, in the order of WALLLIST.DAT; 0 marked.");
  ASSERT_EQ(page.figures.size(), 2u);
  EXPECT_EQ(page.figures[0].name, "\\&quot;Q");
  EXPECT_NE(page.figures[0].caption.find("1&times;1, TEXTURE2"), std::string::npos);
  EXPECT_EQ(page.figures[0].caption.find(" more"), std::string::npos) << "one patch: no \"and 0 more\"";
  EXPECT_EQ(page.figures[1].name, "&lt;A&amp;&#39;&gt;");
  EXPECT_NE(page.figures[1].caption.find("1&times;1, TEXTURE1"), std::string::npos);
  EXPECT_NE(page.figures[1].caption.find("P1 (0, 0), P1 (0, 0)"), std::string::npos);
  EXPECT_NE(page.figures[1].caption.find("P1 (0, 0) and 6 more</span>"), std::string::npos);
  const uint8_t grey = 'a';
  for (const PageFigure& figure : page.figures) {
    ASSERT_TRUE(figure.image);
    EXPECT_EQ(figure.image->rgba, (std::vector<uint8_t>{grey, grey, grey, 255}));
  }

  // A PLAYPAL too short for a palette; a texture whose definition lies
  // outside its lump, after the lump's table.
  Bytes table;
  put32(table, 1);
  put32(table, 8);
  const Bytes definition = texture_lump({{"OUT", 1, 1}});
  WadBuilder odd = WadBuilder()
                       .lump("PLAYPAL", Bytes(100, 0))
                       .lump("TEXTURE1", table)
                       .lump("DEFINITN", Bytes(definition.begin() + 8, definition.end()))
                       .lump("PNAMES", pnames_lump({"P1"}))
                       .marker("P_START")
                       .lump("P1", picture_of({"a"}));
  MemoryFileSystem odd_fs;
  page = page_of_run(odd_fs, odd.build());
  EXPECT_NE(
      text_of(odd_fs.contents("page.html"))
          .find("The PLAYPAL lump of the WAD (offset 12, size 100) does not hold a palette of 768 bytes in "
                "the file: the textures are drawn in a grey ramp (colour 0 black, 255 white)."),
      std::string::npos);
  ASSERT_EQ(page.figures.size(), 1u);
  EXPECT_NE(
      page.figures[0].caption.find("1&times;1, TEXTURE1 or TEXTURE2 (its definition lies in neither alone)"),
      std::string::npos);
  EXPECT_EQ(page.figures[0].image->rgba, (std::vector<uint8_t>{grey, grey, grey, 255}));

  // Invisible characters and controls in the WAD's path and in names are
  // escaped in the page's own text as on standard error, then for HTML.
  const std::string path = "d\u202Ex\x1B[2J\u2060\"<.wad";
  MemoryFileSystem hidden_fs;
  hidden_fs.put(path, WadBuilder()
                          .lump("TEXTURE1", texture_lump({{"A\u200BB", 1, 1}}))
                          .lump("PNAMES", pnames_lump({"P\u00AD1"}))
                          .marker("P_START")
                          .lump("P\u00AD1", picture_of({"a"}))
                          .build());
  ASSERT_EQ(run_in_memory(hidden_fs, {"-g", "page.html", path}).status, 0);
  const std::string hidden_html = text_of(hidden_fs.contents("page.html"));
  const std::string shown_path = R"(d\u202Ex\x1B[2J\u2060\&quot;&lt;.wad)";
  EXPECT_NE(hidden_html.find("<title>Wall textures of " + shown_path + "</title>"), std::string::npos);
  EXPECT_NE(hidden_html.find("<p>From " + shown_path + ". "), std::string::npos);
  page = read_gallery_page(hidden_html);
  ASSERT_EQ(page.figures.size(), 1u);
  EXPECT_EQ(page.figures[0].name, R"(A\u200BB)");
  EXPECT_NE(page.figures[0].caption.find(R"(<b>A\u200BB</b>)"), std::string::npos);
  EXPECT_NE(page.figures[0].caption.find(R"(P\u00AD1 (0, 0))"), std::string::npos);
  EXPECT_EQ(hidden_html.find("\u202E"), std::string::npos);
  EXPECT_EQ(hidden_html.find('\x1B'), std::string::npos);
}

// What the game's rules find, on the page: a label per kind (those on which
// the game stops in red), the columns of each kind over the image, and the
// count of each kind in the head.
TEST(Gallery, ThePageLabelsAndCountsWhatTheGamesRulesFind) {
  MemoryFileSystem fs;
  const GalleryPage page = page_of_run(fs, rules_wad());
  EXPECT_EQ(page.kinds,
            "By the game's rules: 1 texture on which the game stops or misbehaves; missing-patch 1, hole 2, "
            "medusa 1, never-drawn 1; 0 clean.");
  std::map<std::string, std::string> checks;
  std::map<std::string, std::string> overlays;
  for (const PageFigure& figure : page.figures) {
    checks[figure.name] = figure.checks;
    overlays[figure.name] = figure.overlay;
    const bool red = figure.caption.find("<span class=\"kind stop\"") != std::string::npos;
    EXPECT_EQ(red, figure.name == "BROKEN") << figure.name;
  }
  EXPECT_EQ(checks, (std::map<std::string, std::string>{{"BROKEN", "missing-patch; hole 0-63"},
                                                        {"FIRST", "never-drawn"},
                                                        {"HOLEY", "hole 32-63"},
                                                        {"MEDUSA", "medusa 31"}}));
  EXPECT_EQ(overlays,
            (std::map<std::string, std::string>{
                {"BROKEN", "hole 0-63"}, {"FIRST", ""}, {"HOLEY", "hole 32-63"}, {"MEDUSA", "medusa 31"}}));
}

// A texture on which the game stops is outlined and found by is:stops
// whether or not the page marks it: here the index reads the WAD's first
// PNAMES (P1) and draws T whole, the game its last (Q9), which has no lump.
TEST(Gallery, ATextureThatStopsTheGameIsOutlinedWithoutAMark) {
  const Bytes wad = WadBuilder()
                        .lump("PLAYPAL", playpal_lump())
                        .lump("TEXTURE1", texture_lump({{"FIRST", 2, 2, {0}}, {"T", 2, 2, {0}}}))
                        .lump("PNAMES", pnames_lump({"P1"}))
                        .marker("P_START")
                        .lump("P1", picture_of({"ab", "cd"}))
                        .marker("P_END")
                        .lump("PNAMES", pnames_lump({"Q9"}))
                        .build();
  MemoryFileSystem fs;
  const GalleryPage page = page_of_run(fs, wad);
  ASSERT_EQ(page.figures.size(), 2u);
  const PageFigure& figure = page.figures[1];
  EXPECT_EQ(figure.name, "T");
  EXPECT_EQ(figure.marks, std::vector<std::string>{});
  EXPECT_EQ(figure.checks, "missing-patch; hole 0-1; under-128");
  ASSERT_TRUE(figure.image);
  EXPECT_EQ(rows_of(*figure.image), (std::vector<std::string>{"ab", "cd"}));
  const std::string html = text_of(fs.contents("page.html"));
  EXPECT_NE(
      html.find("<figure data-name=\"t\" data-patches=\"p1\" data-kinds=\"missing-patch hole under-128\" "
                "class=\"stops\" "),
      std::string::npos)
      << html;
  EXPECT_NE(html.find("figure.stops:not(.marked) { outline: 2px dashed #d04040; }"), std::string::npos);
  EXPECT_EQ(page.kinds,
            "By the game's rules: 2 textures on which the game stops or misbehaves; missing-patch 2, hole 2, "
            "under-128 2, never-drawn 1; 0 clean.");
}

// Where the game draws a patch from another lump than the index records
// (the last of its name, after P_END), the page draws the game's, names the
// index's, and shows the index's picture small in the caption.
TEST(Gallery, APatchThatTheGameDrawsFromAnotherLumpIsNamed) {
  const std::vector<TextureDef> textures{{"FIRST", 2, 2, {0}}, {"T", 2, 2, {0}}};
  const Bytes picture = picture_of({"ab", "cd"});
  const Bytes wad = WadBuilder()
                        .lump("PLAYPAL", playpal_lump())
                        .lump("TEXTURE1", texture_lump(textures))
                        .lump("PNAMES", pnames_lump({"P1"}))
                        .marker("P_START")
                        .lump("P1", picture)
                        .marker("P_END")
                        .lump("P1", picture_of({"ef", "gh"}))
                        .build();
  const size_t game_lump_at = 12 + playpal_lump().size() + texture_lump(textures).size() +
                              pnames_lump({"P1"}).size() + picture.size();
  MemoryFileSystem fs;
  const GalleryPage page = page_of_run(fs, wad);
  ASSERT_EQ(page.figures.size(), 2u);
  const PageFigure& figure = page.figures[1];
  EXPECT_EQ(figure.name, "T");
  EXPECT_EQ(figure.checks, "under-128; patch-differs");
  const size_t index_lump_at = game_lump_at - picture.size();
  EXPECT_NE(figure.caption.find("<span class=\"game\">the game draws P1 from the lump at offset " +
                                std::to_string(game_lump_at) + ", " +
                                std::to_string(picture_of({"ef", "gh"}).size()) +
                                " bytes, of DOOM.WAD; the index records the lump at offset " +
                                std::to_string(index_lump_at) + ", " + std::to_string(picture.size()) +
                                " bytes, which the small picture draws</span>"),
            std::string::npos)
      << figure.caption;
  ASSERT_TRUE(figure.image);
  EXPECT_EQ(rows_of(*figure.image), (std::vector<std::string>{"ef", "gh"}));
  ASSERT_TRUE(figure.index_image);
  EXPECT_EQ(rows_of(*figure.index_image), (std::vector<std::string>{"ab", "cd"}));
  EXPECT_NE(figure.caption.find("<img class=\"index\" alt=\"T as the index draws it\" title=\"T as the index "
                                "draws it\" width=\"1\" height=\"1\""),
            std::string::npos);
  // A texture whose patches the index records as the game takes them has
  // one picture.
  EXPECT_FALSE(page_of_run(fs, gallery_wad({{"FIRST", 2, 2, {0}}, {"T", 2, 2, {0}}}, {{"P1", picture}}))
                   .figures[1]
                   .index_image);
}

// A texture that the checks did not reach is labelled so, and the head
// says why: their work ran out, or else the game does not load it.
TEST(Gallery, TexturesNotCheckedAreCountedWithTheReason) {
  TextureChecks medusa;
  medusa.kinds.push_back({CheckKind::medusa, {{3, 4}}});
  for (const bool out_of_work : {false, true}) {
    SCOPED_TRACE(out_of_work);
    TextSink sink;
    PageWriter writer(sink, {"DOOM.WAD", "", true, !out_of_work, {}, {}});
    TextureEntry checked;
    checked.name = "A";
    checked.checks = &medusa;
    TextureEntry unchecked;
    unchecked.name = "B";
    writer.texture(checked);
    writer.texture(unchecked);
    writer.finish({2, 0, 0, 0, 0});
    const GalleryPage page = read_gallery_page(sink.text());
    EXPECT_EQ(page.kinds,
              std::string("By the game's rules: medusa 1; 0 clean; 1 ") +
                  (out_of_work ? "not checked: the checks would take more work than this WAD's size "
                                 "allows."
                               : "not loaded by the game."));
    ASSERT_EQ(page.figures.size(), 2u);
    EXPECT_EQ(page.figures[0].checks, "medusa 3-4");
    EXPECT_EQ(page.figures[1].checks, "");
    EXPECT_NE(page.figures[1].caption.find(">not checked</span>"), std::string::npos);
  }
}

// Where the checks' work runs out in TEXTURE2, the page says that its
// textures after are not checked for that, not that the game does not load
// them: textures of 4,096 columns cost the checks 65,536 units each, and
// their work (2^26 units for a WAD this small) reaches A and 1,017 of
// them; one row each, the page draws them all.
TEST(Gallery, TexturesOfTexture2TheChecksDidNotReachAreSaidSo) {
  std::vector<TextureDef> texture2;
  for (int i = 0; i < 1100; ++i) {
    std::string name = "B";
    const std::string digits = std::to_string(i);
    name.append(4 - digits.size(), '0').append(digits);
    texture2.push_back({name, 4096, 1, {0}});
  }
  const Bytes wad = WadBuilder()
                        .lump("PLAYPAL", playpal_lump())
                        .lump("TEXTURE1", texture_lump({{"A", 8, 1, {0}}}))
                        .lump("TEXTURE2", texture_lump(texture2))
                        .lump("PNAMES", pnames_lump({"P1"}))
                        .marker("P_START")
                        .lump("P1", picture_of({"abcdefgh"}))
                        .marker("P_END")
                        .build();
  MemoryFileSystem fs;
  const GalleryPage page = page_of_run(fs, wad);
  EXPECT_EQ(page.summary, "1101 wall textures, in the order of WALLLIST.DAT; 0 marked.");
  EXPECT_EQ(
      page.kinds,
      "By the game's rules: hole 1017, under-128 1018, never-drawn 1; 0 clean; 83 not checked: the checks "
      "would take more work than this WAD's size allows.");
  ASSERT_EQ(page.figures.size(), 1101u);
  for (size_t i = 1; i < page.figures.size(); ++i) {
    const PageFigure& figure = page.figures[i];
    SCOPED_TRACE(figure.name);
    EXPECT_NE(figure.caption.find("4096&times;1, TEXTURE2"), std::string::npos);
    const bool checked = i <= 1017;
    EXPECT_EQ(figure.checks, checked ? "hole 8-4095; under-128" : "");
    EXPECT_EQ(figure.caption.find(">not checked</span>") != std::string::npos, !checked);
  }
}

// A kind's label says in its title what the game does with it.
TEST(Gallery, AKindsLabelSaysWhatTheGameDoes) {
  TextureChecks shifted;
  shifted.kinds.push_back({CheckKind::post_shift, {{3, 4}}});
  TextSink sink;
  PageWriter writer(sink, {"DOOM.WAD", "", true, true, {}, {}});
  TextureEntry entry;
  entry.name = "A";
  entry.checks = &shifted;
  writer.texture(entry);
  writer.finish({1, 0, 0, 0, 0});
  EXPECT_NE(
      sink.text().find(
          R"(<span class="kind" data-columns="3-4" title="composite columns with a post from above the )"
          R"x(top edge, which the game shifts down to row 0 (drawn here cut off at the top) (columns 3-4)">)x"
          "post-shift</span>"),
      std::string::npos)
      << sink.text();
}

TEST(Gallery, ThePageEndsAtItsLimitOfWorkAndSaysSo) {
  // Ten textures of 64 by 64, each costing its listing, its image's pixels,
  // its patch, and per column a post, its 64 pixels and the column's end.
  // The definition's reads cost their bytes, its fixed part and then all of
  // it; the patch's lump is read for the first texture only.
  constexpr uint64_t kOneTexture = kListingUnits + WorkBudget::kReadByteUnits * (22 + 32) +
                                   uint64_t{64} * 64 * WorkBudget::kPixelUnits + 1 + uint64_t{64} * 66;
  const std::vector<TextureDef> textures(10, TextureDef{"T", 64, 64, {0}});
  const Bytes wad =
      gallery_wad(textures, {{"P1", picture_of(std::vector<std::string>(64, std::string(64, 'a')))}});
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", wad);
  ASSERT_EQ(run_in_memory(fs).status, 0);
  const auto index = fs.files();
  MemoryConsole console;
  Runtime runtime(fs, console);
  // The third texture is listed, but its image would pass the limit.
  EXPECT_EQ(run_phase(runtime,
                      [&] {
                        write_gallery(runtime, {"DOOM.WAD", "WALLLIST.DAT", "PATCINDX.DAT", "page.html"},
                                      kOneTexture * 5 / 2);
                      }),
            0);
  GalleryPage page = read_gallery_page(text_of(fs.contents("page.html")));
  EXPECT_EQ(page.summary,
            "10 wall textures, in the order of WALLLIST.DAT; 1 marked for what is wrong with them (outlined "
            "in red). "
            "The page ends after 3 of them: the other 7 would pass its limit of drawing work.");
  ASSERT_EQ(page.figures.size(), 3u);
  EXPECT_TRUE(page.figures[1].image);
  EXPECT_FALSE(page.figures[2].image);
  EXPECT_EQ(page.figures[2].marks,
            std::vector<std::string>{"not drawn: the page has reached its limit of drawing work"});
  EXPECT_TRUE(text_of(fs.contents("page.html")).ends_with("</html>\n"));
  // The index files are only read.
  for (const auto& [name, bytes] : index) EXPECT_EQ(fs.contents(name), bytes) << name;
}

TEST(Gallery, WhatTheEndOfTheFileCutsIsMarkedAndDrawnAsFarAsItHolds) {
  // Directory first, P1 last: the file ends 3 bytes into P1's last post.
  // FAR's lump lies past the end of the file.
  const Bytes picture = picture_of({"ab", "cd", "ef"});
  WadBuilder builder = WadBuilder()
                           .lump("PLAYPAL", playpal_lump())
                           .lump("TEXTURE1", texture_lump({{"CUT", 2, 3, {0}}, {"FAR", 2, 2, {1}}}))
                           .lump("PNAMES", pnames_lump({"P1", "FAR"}))
                           .marker("P_START")
                           .entry("FAR", 1 << 20, 100)
                           .lump("P1", picture)
                           .directory_first();
  Bytes wad = builder.build();
  wad.resize(wad.size() - 3);
  const std::string file = "the file (" + std::to_string(wad.size()) + " bytes)";
  const std::string p1 = "the lump of patch P1 (offset " + std::to_string(builder.offset_of(5)) + ", size " +
                         std::to_string(picture.size()) + ")";
  MemoryFileSystem fs;
  GalleryPage page = page_of_run(fs, wad);
  ASSERT_EQ(page.figures.size(), 2u);
  EXPECT_EQ(page.marked, 2);
  ASSERT_TRUE(page.figures[0].image);
  EXPECT_EQ(rows_of(*page.figures[0].image), (std::vector<std::string>{"ab", "cd", "e."}));
  EXPECT_EQ(
      page.figures[0].marks,
      (std::vector<std::string>{p1 + " runs past the end of " + file,
                                "the picture of patch P1 is damaged: a post of column 1 runs past the end "
                                "of its lump (" +
                                    std::to_string(picture.size() - 3) + " bytes)"}));
  ASSERT_TRUE(page.figures[1].image);
  EXPECT_EQ(rows_of(*page.figures[1].image), (std::vector<std::string>{"..", ".."}));
  EXPECT_EQ(
      page.figures[1].marks,
      std::vector<std::string>{"the lump of patch FAR (offset 1048576, size 100) lies outside " + file});

  // A definition cut after the first of its three patches; the run reads
  // only its first 22 bytes.
  Bytes cut_definition = WadBuilder()
                             .lump("PLAYPAL", playpal_lump())
                             .lump("PNAMES", pnames_lump({"P1"}))
                             .marker("P_START")
                             .lump("P1", picture_of({"ab", "cd"}))
                             .lump("TEXTURE1", texture_lump({{"T", 2, 2, {0, 0, 0}}}))
                             .directory_first()
                             .build();
  cut_definition.resize(cut_definition.size() - 20);
  MemoryFileSystem cut_fs;
  page = page_of_run(cut_fs, cut_definition);
  ASSERT_EQ(page.figures.size(), 1u);
  EXPECT_EQ(rows_of(*page.figures[0].image), (std::vector<std::string>{"ab", "cd"}));
  EXPECT_EQ(page.figures[0].marks,
            std::vector<std::string>{"its definition ends with the file after 1 of its 3 patches"});

  // An index that is not this WAD's: its record points past the file.
  Bytes record = {'G', 'O', 'N', 'E', 0, 0, 0, 0};
  put32(record, 1 << 20);
  record.insert(record.end(), {2, 2, 1, 0});
  cut_fs.put("WALLLIST.DAT", record);
  MemoryConsole console;
  Runtime runtime(cut_fs, console);
  EXPECT_EQ(run_phase(runtime,
                      [&] {
                        write_gallery(runtime, {"DOOM.WAD", "WALLLIST.DAT", "PATCINDX.DAT", "page.html"});
                      }),
            0);
  page = read_gallery_page(text_of(cut_fs.contents("page.html")));
  ASSERT_EQ(page.figures.size(), 1u);
  EXPECT_FALSE(page.figures[0].image);
  EXPECT_EQ(page.figures[0].marks,
            std::vector<std::string>{"its definition at offset 1048576 is not whole in the file"});
}

TEST(Gallery, TheLastPlaypalGivesTheColours) {
  // The game loads the last lump of a name: here the first PLAYPAL is all
  // black, and the last is playpal_lump()'s.
  const Bytes wad = WadBuilder()
                        .lump("PLAYPAL", Bytes(768, 0))
                        .lump("TEXTURE1", texture_lump({{"T", 2, 1}}))
                        .lump("PNAMES", pnames_lump({"P1"}))
                        .marker("P_START")
                        .lump("P1", picture_of({"ab"}))
                        .lump("PLAYPAL", playpal_lump())
                        .build();
  MemoryFileSystem fs;
  GalleryPage page = page_of_run(fs, wad);
  ASSERT_EQ(page.figures.size(), 1u);
  ASSERT_TRUE(page.figures[0].image);
  EXPECT_EQ(rows_of(*page.figures[0].image), std::vector<std::string>{"ab"});
}

TEST(Gallery, APatchLumpReadAgainCostsThePageAUnitAByte) {
  // Ten textures of 1 by 1 that use in turn two patch lumps of 200 KB: the
  // page keeps the last lump it read, so each is read again four times.
  // The first reads cost 4 units a byte, 1.6 million units, the textures
  // about 130,000; read again at 1 a byte the rest costs 1.6 million, at 4
  // a byte it would cost 6.4 million.
  std::vector<TextureDef> textures;
  textures.reserve(10);
  for (int i = 0; i < 10; ++i) textures.push_back({"T" + std::to_string(i), 1, 1, {uint16_t(i % 2)}});
  Bytes big = picture_of({"a"});
  big.resize(200000, 0);
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", gallery_wad(textures, {{"P1", big}, {"P2", big}}));
  ASSERT_EQ(run_in_memory(fs).status, 0);
  MemoryConsole console;
  Runtime runtime(fs, console);
  PageSummary summary;
  EXPECT_EQ(run_phase(runtime,
                      [&] {
                        summary = write_gallery(
                            runtime, {"DOOM.WAD", "WALLLIST.DAT", "PATCINDX.DAT", "page.html"}, 4000000);
                      }),
            0);
  EXPECT_EQ(summary.listed, 10u);
  EXPECT_EQ(summary.left_out, 0u);
  EXPECT_EQ(summary.not_drawn, 0u);
}

TEST(Gallery, TheWorkOfAPageGrowsWithTheWadAboveAFloor) {
  EXPECT_EQ(page_work(0), kPageWorkFloor);
  EXPECT_EQ(page_work(-1), kPageWorkFloor);
  EXPECT_EQ(page_work(int64_t{1} << 21), kPageWorkFloor) << "a WAD of 2 MiB";
  EXPECT_EQ(page_work((int64_t{1} << 21) + 1), kPageWorkFloor + kPageUnitsPerByte);
  EXPECT_EQ(page_work(int64_t{1} << 31), kPageUnitsPerByte << 31);
  EXPECT_EQ(kPageUnitsPerByte, 128u);
}

// A WAD of textures that all share one definition, 4 bytes each: a texture
// of 1 by 1 and no patch.
Bytes shared_definition_wad(int32_t textures) {
  Bytes lump;
  put32(lump, textures);
  const int32_t definition_at = 4 + 4 * textures;
  for (int32_t i = 0; i < textures; ++i) put32(lump, definition_at);
  TextureDefinition definition;
  definition.name = LumpName::of("SAME");
  definition.width = 1;
  definition.height = 1;
  const Bytes bytes = definition.encode();
  lump.insert(lump.end(), bytes.begin(), bytes.end());
  return WadBuilder()
      .lump("PLAYPAL", playpal_lump())
      .lump("TEXTURE1", lump)
      .lump("PNAMES", pnames_lump({"P1"}))
      .marker("P_START")
      .lump("P1", picture_of({"a"}))
      .build();
}

TEST(Gallery, ListingATextureCostsWorkSoAPageOfSharedDefinitionsIsCut) {
  // 2.4 MB of WAD: 128 units a byte, 307,317,248 in all. Each texture costs
  // its listing, the reads of its definition (22 bytes, then 22 again: no
  // patches), its one pixel and the 2 KB of its entry on the page, 4 units
  // a byte: 21,793 textures fit, and the next one's bytes do not.
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", shared_definition_wad(600000));
  RunOutcome outcome = run_in_memory(fs, {"-g", "page.html"});
  EXPECT_EQ(outcome.status, 0);
  // The game's checks have a limit of their own, and say where it ends: the
  // one definition is checked once, and each entry costs 256 units and its
  // kinds copied.
  EXPECT_EQ(outcome.err,
            "keldrave: warning: the game's rules are checked on the first 223769 of the 600000 textures it "
            "loads: the rest would take more work than this WAD's size allows\n"
            "keldrave: warning: page.html shows 21793 of 600000 textures: the rest would take more work than "
            "this WAD's size allows\n");
  const std::string html = text_of(fs.contents("page.html"));
  EXPECT_NE(
      html.find("The page ends after 21793 of them: the other 578207 would pass its limit of drawing work."),
      std::string::npos);

  // Fewer of them: a whole page, and nothing on standard error.
  MemoryFileSystem whole;
  whole.put("DOOM.WAD", shared_definition_wad(1000));
  outcome = run_in_memory(whole, {"-g", "page.html"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(read_gallery_page(text_of(whole.contents("page.html"))).figures.size(), 1000u);

  // One texture whose image alone passes the floor: listed, not drawn, and
  // not shown.
  MemoryFileSystem big;
  big.put("DOOM.WAD", gallery_wad({{"BIG", 4096, 4096, {0}}}, {{"P1", picture_of({"a"})}}));
  outcome = run_in_memory(big, {"-g", "page.html"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(
      outcome.err,
      "keldrave: warning: page.html shows 0 of 1 textures: the rest would take more work than this WAD's "
      "size allows\n");
}

// A WAD whose TEXTURE1 has `textures` entries that share one definition of
// `patches` patches, each a name of PNAMES without a lump: 590 KB for 40 of
// 32,767.
Bytes missing_patches_wad(int32_t textures, int patches) {
  Bytes lump;
  put32(lump, textures);
  for (int32_t i = 0; i < textures; ++i) put32(lump, 4 + 4 * textures);
  TextureDefinition definition;
  definition.name = LumpName::of("MISSING");
  definition.width = 64;
  definition.height = 128;
  definition.patch_count = static_cast<int16_t>(patches);
  std::vector<std::string> names;
  for (int i = 0; i < patches; ++i) {
    definition.patches.push_back({0, 0, static_cast<uint16_t>(i)});
    names.push_back("N" + std::to_string(1000000 + i));
  }
  const Bytes bytes = definition.encode();
  lump.insert(lump.end(), bytes.begin(), bytes.end());
  return WadBuilder()
      .lump("PLAYPAL", playpal_lump())
      .lump("TEXTURE1", lump)
      .lump("PNAMES", pnames_lump(names))
      .marker("P_START")
      .marker("P_END")
      .build();
}

TEST(Gallery, CtrlCEndsThePageTheFilesAndTheListingOfHostileDefinitionsAtOnce) {
  // Two entries of a definition of 16,384 patches without lumps: the checks
  // of each took a time that grew with the square of its patches, in which
  // Ctrl-C waited (a run of 40 entries of 32,767 took 27 s). It is
  // pressed at each third of the looks that the run makes past those of a
  // run without the option: the run ends at the next look.
  const Bytes wad = missing_patches_wad(2, 16384);
  MemoryFileSystem plain_fs;
  plain_fs.put("DOOM.WAD", wad);
  MemoryConsole plain;
  ASSERT_EQ(run_in_memory(plain_fs, plain, {}).status, 0);
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"-g", "page.html"}, {"-p", "tex"}, {"-l", "list.json"}}) {
    SCOPED_TRACE(args[0]);
    MemoryFileSystem whole_fs;
    whole_fs.put("DOOM.WAD", wad);
    MemoryConsole whole;
    ASSERT_EQ(run_in_memory(whole_fs, whole, args).status, 0);
    ASSERT_GT(whole.looks, plain.looks + 8);
    for (size_t third = 1; third < 3; ++third) {
      SCOPED_TRACE(third);
      MemoryFileSystem fs;
      fs.put("DOOM.WAD", wad);
      MemoryConsole console;
      console.interrupt_after_looks = plain.looks + (whole.looks - plain.looks) * third / 3;
      const RunOutcome outcome = run_in_memory(fs, console, args);
      EXPECT_EQ(outcome.status, kInterruptStatus);
      EXPECT_EQ(console.looks, *console.interrupt_after_looks + 1);
      EXPECT_TRUE(outcome.err.ends_with(
          "keldrave: interrupted\nkeldrave: WALLLIST.DAT and PATCINDX.DAT are complete\n"))
          << outcome.err;
    }
  }
}

TEST(Gallery, CtrlCEndsTheDrawingAndTheChecksOfOneHostileTextureAtOnce) {
  // The drawing of a texture and its checks looked for Ctrl-C only between
  // textures or table entries: one texture of 32,767 placements of a patch
  // kept Ctrl-C waiting for 4 s, one 32,767 wide of 30,000 patches for 5 s.
  // Now they look every kLookUnits units. Two WADs of one texture whose
  // drawing, or checks, cost millions of units: DRAWN, 8 by 128, 6,144
  // placements of a solid patch of its size (the checks walk each column's
  // post, the drawing copies its pixels too: 6.4 million units, about 100
  // looks); CHECKED, 4,096 by 1, 256 placements of a patch whose columns all
  // start outside its lump (3 million units of checks; the listing draws
  // nothing). Ctrl-C is pressed at each third of the looks that the run
  // makes past those of a run without the option: it ends at the next look,
  // with the words of a stop in that phase.
  Bytes solid;
  put16(solid, 8);
  put16(solid, 128);
  put32(solid, 0);
  for (int column = 0; column < 8; ++column) put32(solid, static_cast<int32_t>(column_offset_at(8)));
  solid.insert(solid.end(), {0, 128, 0});
  solid.insert(solid.end(), 128, 7);
  solid.insert(solid.end(), {0, 0xFF});
  Bytes outside;
  put16(outside, 4096);
  put16(outside, 1);
  put32(outside, 0);
  for (int column = 0; column < 4096; ++column) put32(outside, 0x7FFFFFFF);
  const Bytes drawn = gallery_wad({{"DRAWN", 8, 128, std::vector<uint16_t>(6144, 0)}}, {{"PSOLID", solid}});
  const Bytes checked =
      gallery_wad({{"CHECKED", 4096, 1, std::vector<uint16_t>(256, 0)}}, {{"POUTSIDE", outside}});
  struct Case {
    const Bytes& wad;
    std::vector<std::string> args;
    size_t looks;  // past a run without the option, at least: with a look only between textures, 35 or fewer
    std::string stop;
  };
  const std::vector<Case> cases = {
      {drawn,
       {"-g", "page.html"},
       90,
       "page.html is incomplete; WALLLIST.DAT and PATCINDX.DAT are complete\n"},
      {drawn,
       {"-p", "tex"},
       90,
       "0 PNG files were written in " + join("tex", "") +
           " before the stop\nkeldrave: WALLLIST.DAT and PATCINDX.DAT are complete\n"},
      {checked, {"-l", "list.json"}, 40, "WALLLIST.DAT and PATCINDX.DAT are complete\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    MemoryFileSystem plain_fs;
    plain_fs.put("DOOM.WAD", c.wad);
    MemoryConsole plain;
    ASSERT_EQ(run_in_memory(plain_fs, plain, {}).status, 0);
    MemoryFileSystem whole_fs;
    whole_fs.put("DOOM.WAD", c.wad);
    MemoryConsole whole;
    ASSERT_EQ(run_in_memory(whole_fs, whole, c.args).status, 0);
    ASSERT_GT(whole.looks, plain.looks + c.looks);
    for (size_t third = 1; third < 3; ++third) {
      SCOPED_TRACE(third);
      MemoryFileSystem fs;
      fs.put("DOOM.WAD", c.wad);
      MemoryConsole console;
      console.interrupt_after_looks = plain.looks + (whole.looks - plain.looks) * third / 3;
      const RunOutcome outcome = run_in_memory(fs, console, c.args);
      EXPECT_EQ(outcome.status, kInterruptStatus);
      EXPECT_EQ(console.looks, *console.interrupt_after_looks + 1);
      EXPECT_TRUE(outcome.err.ends_with("keldrave: interrupted\nkeldrave: " + c.stop)) << outcome.err;
    }
  }
}

TEST(Gallery, AReadOfTheWadThatFailsIsReportedAtThePlaceOfThatRead) {
  // Directory first, and a read that fails from a lump the index never
  // reads on: the last palette, or the patch's picture.
  struct Case {
    const char* what;
    bool palette_last;
    const char* report;
  } cases[] = {
      {"the palette", true, "Runtime error 005 at 0006:0032.\r\n"},
      {"a patch's picture", false, "Runtime error 005 at 0006:0030.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WadBuilder builder;
    builder.directory_first()
        .lump("TEXTURE1", texture_lump({{"T", 1, 1}}))
        .lump("PNAMES", pnames_lump({"P1"}))
        .marker("P_START");
    if (!c.palette_last) builder.lump("PLAYPAL", playpal_lump());
    builder.lump("P1", picture_of({"a"}));
    if (c.palette_last) builder.lump("PLAYPAL", playpal_lump());
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", builder.build());
    fs.faults("DOOM.WAD") = {.read = EIO, .read_from = static_cast<size_t>(builder.offset_of(4))};
    RunOutcome outcome = run_in_memory(fs, {"-g", "page.html"});
    EXPECT_EQ(outcome.status, EIO);
    EXPECT_TRUE(outcome.out.ends_with(std::string("PATCINDX.DAT Done.\r\n") + c.report)) << outcome.out;
  }
}

}  // namespace
}  // namespace keldrave
