#include "patches/patch_index.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "io/little_endian.h"
#include "testing/expectations.h"
#include "testing/run_in_memory.h"
#include "testing/wad_builder.h"

namespace keldrave {
namespace {

struct PatchRun {
  int status;
  std::string out;  // the transcript after the wall list's
  std::string err;
  std::vector<std::pair<int32_t, int32_t>> records;  // offset, size
};

PatchRun run_on(const Bytes& wad) {
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", wad);
  RunOutcome outcome = run_in_memory(fs);
  PatchRun run{outcome.status, lines(outcome.out), outcome.err, {}};
  const std::string wall_list_done = "WALLLIST.DAT Done.|";
  run.out = run.out.substr(run.out.find(wall_list_done) + wall_list_done.size());
  Bytes index = fs.contents("PATCINDX.DAT");
  for (size_t k = 0; k + 8 <= index.size(); k += 8) {
    run.records.emplace_back(load_le32(std::span(index).subspan(k).first<4>()),
                             load_le32(std::span(index).subspan(k + 4).first<4>()));
  }
  return run;
}

GameWad contents(std::vector<std::string> pnames, std::vector<std::string> patches,
                 std::vector<std::string> sprites = {}) {
  return {{{"WALL"}}, std::nullopt, std::move(pnames), std::move(patches), std::move(sprites)};
}

TEST(ReadPatches, EachNameGetsTheFirstLumpOfItsNameAfterPStart) {
  // Entries: S_START, WALL2, TFOGF0, TFOGF0, S_END, TEXTURE1, PNAMES,
  // P_START, WALL1, WALL2, lower, P_END, WALL1, LATE, P_START.
  WadBuilder builder =
      game_wad(contents({"wall1", "WALL2", "WALL1", "LATE", "TFOGF0", "lower", "GONE", "P_START"},
                        {"WALL1", "WALL2", "lower"}, {"WALL2", "TFOGF0", "TFOGF0"}));
  builder.lump("WALL1", {1, 2, 3}).lump("LATE", {1}).lump("P_START", {1, 2});
  PatchRun run = run_on(builder.build());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "PNAMES found.  Reading 8 patches.|........|PATCINDX.DAT Done.|");
  auto at = [&](size_t entry, int32_t size) { return std::make_pair(builder.offset_of(entry), size); };
  std::vector<std::pair<int32_t, int32_t>> expected = {
      at(8, 5),   // wall1, upper-cased
      at(9, 5),   // WALL2: the entry among the sprites comes before P_START
      at(8, 5),   // listed twice, found twice
      at(13, 1),  // past P_END, still after P_START
      at(3, 6),   // only among the sprites: the last entry of the name
      {0, 0},     // "lower" is stored in lower case: never matched
      {0, 0},     // nowhere
      at(14, 2),  // the search starts after the first P_START, not at it
  };
  EXPECT_EQ(run.records, expected);
  EXPECT_EQ(run.err,
            "keldrave: warning: 2 of the 8 patch names in PNAMES have no lump in the WAD; PATCINDX.DAT gives "
            "them offset 0 and size 0:\n"
            "keldrave: LOWER GONE\n");
}

TEST(ReadPatches, WithoutPStartEachPatchIsTheLastLumpOfItsName) {
  // A texture PWAD: its patches between PP_START and PP_END, one of them
  // twice (the later one is what the game loads).
  WadBuilder builder = WadBuilder()
                           .lump("TEXTURE1", texture_lump({{"W"}}))
                           .lump("PNAMES", pnames_lump({"P1", "P2", "GONE"}))
                           .marker("PP_START")
                           .lump("P1", {1})
                           .lump("P2", {1, 2})
                           .lump("P1", {1, 2, 3})
                           .marker("PP_END");
  MemoryFileSystem fs;
  fs.put("pwad.wad", builder.build());
  RunOutcome outcome = run_in_memory(fs, {"pwad.wad"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_TRUE(lines(outcome.out).ends_with("PNAMES found.  Reading 3 patches.|...|PATCINDX.DAT Done.|"));
  Bytes expected;
  put32(expected, builder.offset_of(5));
  put32(expected, 3);
  put32(expected, builder.offset_of(4));
  put32(expected, 2);
  put32(expected, 0);
  put32(expected, 0);
  EXPECT_EQ(fs.contents("PATCINDX.DAT"), expected);
  EXPECT_EQ(
      outcome.err,
      "keldrave: warning: pwad.wad has no lump named P_START; each patch is the last lump of its name in "
      "the whole directory\n"
      "keldrave: warning: 1 of the 3 patch names in PNAMES has no lump in the WAD; PATCINDX.DAT gives it "
      "offset 0 and size 0:\n"
      "keldrave: GONE\n");
}

TEST(ReadPatches, LumpsThatAFileCutShortDoesNotHoldAreSaid) {
  // The directory comes first; the file ends inside the second patch, and
  // one entry points before the start of the file. The index keeps what the
  // directory says.
  WadBuilder builder = WadBuilder()
                           .lump("TEXTURE1", texture_lump({{"W"}}))
                           .lump("PNAMES", pnames_lump({"P1", "P2", "NEG", "P3"}))
                           .marker("P_START")
                           .lump("P1", Bytes(10, 1))
                           .entry("NEG", -4, 2)
                           .lump("P3", {})
                           .lump("P2", Bytes(10, 2))
                           .directory_first();
  Bytes wad = builder.build();
  wad.resize(wad.size() - 5);
  MemoryFileSystem fs;
  fs.put("cut.wad", wad);
  RunOutcome outcome = run_in_memory(fs, {"cut.wad"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_TRUE(lines(outcome.out).ends_with("PNAMES found.  Reading 4 patches.|....|PATCINDX.DAT Done.|"));
  Bytes expected;
  for (int32_t field : {builder.offset_of(3), 10, builder.offset_of(6), 10, -4, 2, builder.offset_of(5), 0}) {
    put32(expected, field);
  }
  EXPECT_EQ(fs.contents("PATCINDX.DAT"), expected);
  EXPECT_EQ(outcome.err,
            "keldrave: warning: 2 of the 4 patch names in PNAMES have lumps that the file does not "
            "hold (" +
                std::to_string(wad.size()) +
                " bytes); cut.wad looks cut short, as by an incomplete download:\n"
                "keldrave: P2 NEG\n");
}

TEST(ReadPatches, NamesWithoutALumpFillLinesOf80Columns) {
  GameWad contents = many_missing_patches();
  contents.pnames[0] = "A B";  // needs quotes
  contents.pnames[2] = "";
  contents.pnames[4] = "";
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", game_wad(contents).build());
  RunOutcome outcome = run_in_memory(fs);
  EXPECT_EQ(outcome.status, 0);
  std::vector<std::string> err_lines;
  for (size_t at = 0, end = 0; (end = outcome.err.find('\n', at)) != std::string::npos; at = end + 1) {
    err_lines.push_back(outcome.err.substr(at, end - at));
  }
  // The summary, 8 lines of names, the last ending "and N more", and the
  // empty names.
  ASSERT_EQ(err_lines.size(), 10u) << outcome.err;
  EXPECT_EQ(
      err_lines.front(),
      "keldrave: warning: 187 of the 350 patch names in PNAMES have no lump in the WAD; PATCINDX.DAT gives "
      "them offset 0 and size 0:");
  EXPECT_EQ(err_lines[1].substr(0, 37), "keldrave: \"A B\" SW1101 WALL103_ SW110");
  EXPECT_EQ(err_lines.back(), "keldrave: and 2 empty names, numbers 3 and 5 in PNAMES");
  size_t words = 0;
  for (size_t i = 1; i + 1 < err_lines.size(); ++i) {
    EXPECT_LE(err_lines[i].size(), 80u);
    EXPECT_TRUE(err_lines[i].starts_with("keldrave: "));
    std::string rest = err_lines[i].substr(10);
    words += static_cast<size_t>(std::count(rest.begin(), rest.end(), ' ')) + 1;
  }
  // Every name but the empty ones ("A B" is two words), shown or counted.
  const std::string& last = err_lines[8];
  const size_t and_at = last.rfind(" and ");
  ASSERT_NE(and_at, std::string::npos);
  ASSERT_TRUE(last.ends_with(" more"));
  const size_t more = std::stoul(last.substr(and_at + 5));
  EXPECT_EQ(words - 3 + more, 185u + 1);
}

TEST(ReadPatches, FoldsOnlyTheLettersAToZ) {
  // Bytes next to the letters are not folded: each name's lump carries
  // exactly its bytes; a second lump carries what a wrong fold would make.
  // Both ends of the alphabet fold: a and z.
  const std::vector<std::string> names = {"A@B",       "A[B",       "A`B", "A{B",   "A~B",
                                          "A\xE1\x42", "A\xC1\x42", "abc", "wallz1"};
  const std::vector<std::string> lumps = {"A@B",       "A[B",       "A`B", "A{B",   "A~B",
                                          "A\xE1\x42", "A\xC1\x42", "ABC", "WALLZ1"};
  const std::vector<std::string> folded_wrongly = {"A`B",       "A{B",       "A@B", "A[B",   "A^B",
                                                   "A\xC1\x42", "A\xE1\x42", "ABc", "WALLz1"};
  WadBuilder builder = game_wad(contents(names, {}));
  size_t first = 6;  // after S_START, S_END, TEXTURE1, PNAMES, P_START, P_END
  for (const std::string& name : lumps) builder.lump(name, {1});
  for (const std::string& name : folded_wrongly) builder.lump(name, {1, 2});
  PatchRun run = run_on(builder.build());
  ASSERT_EQ(run.status, 0) << run.out;
  ASSERT_EQ(run.records.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(run.records[i], std::make_pair(builder.offset_of(first + i), 1));
  }
  EXPECT_EQ(run.err, "");
}

TEST(ReadPatches, CountsOnlyTheLow16BitsOfTheNameCount) {
  struct Case {
    int32_t count;
    const char* out;
  } cases[] = {
      {65539, "PNAMES found.  Reading 3 patches.|...|PATCINDX.DAT Done.|"},
      {65536, "PNAMES found.  Reading 0 patches.||PATCINDX.DAT Done.|"},
      {0, "PNAMES found.  Reading 0 patches.||PATCINDX.DAT Done.|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    Bytes pnames = pnames_lump({"A", "B", "C"});
    store_le32(std::span(pnames).first<4>(), c.count);
    Bytes wad = WadBuilder()
                    .lump("TEXTURE1", texture_lump({{"WALL"}}))
                    .lump("PNAMES", pnames)
                    .marker("P_START")
                    .lump("A", {1})
                    .lump("B", {1})
                    .lump("C", {1})
                    .build();
    PatchRun run = run_on(wad);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.out);
  }
}

TEST(ReadPatches, AMissingPnamesAndCutNamesAreTheReadError) {
  Bytes pnames = pnames_lump({"A", "B"});
  struct Case {
    const char* what;
    Bytes wad;
    const char* out;
    size_t records;
  } cases[] = {
      {"no PNAMES", WadBuilder().lump("TEXTURE1", texture_lump({{"W"}})).marker("P_START").build(),
       "Error reading DOOM.WAD|", 0},
      // PNAMES ends the file: cut inside the second name, inside the count.
      {"name cut by the end of the file",
       WadBuilder()
           .lump("TEXTURE1", texture_lump({{"W"}}))
           .marker("P_START")
           .lump("A", {1})
           .lump("PNAMES", Bytes(pnames.begin(), pnames.end() - 1))
           .directory_first()
           .build(),
       "PNAMES found.  Reading 2 patches.|.Error reading DOOM.WAD|", 1},
      {"count cut by the end of the file",
       WadBuilder()
           .lump("TEXTURE1", texture_lump({{"W"}}))
           .marker("P_START")
           .lump("PNAMES", Bytes(pnames.begin(), pnames.begin() + 3))
           .directory_first()
           .build(),
       "PNAMES found.  Error reading DOOM.WAD|", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PatchRun run = run_on(c.wad);
    EXPECT_EQ(run.status, kReadErrorStatus);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.records.size(), c.records);
  }
}

TEST(ReadPatches, DirectoryCutShortStopsANameItCannotFind) {
  // The file ends inside the entry after P_END: A is found, B would have to
  // be looked for in the missing entries.
  GameWad c = contents({"A", "B"}, {"A"});
  c.texture2 = std::vector<TextureDef>{{"W2"}};
  Bytes wad = game_wad(c).lump("B", {1}).build();
  wad.resize(wad.size() - 8);
  PatchRun run = run_on(wad);
  EXPECT_EQ(run.status, kReadErrorStatus);
  EXPECT_EQ(run.out, "PNAMES found.  Reading 2 patches.|.Error reading DOOM.WAD|");
}

TEST(ReadPatches, LooksNamesUpWithoutReadingTheWadAgain) {
  std::vector<std::string> names;
  names.reserve(3000);
  for (int i = 0; i < 3000; ++i) names.push_back("P" + std::to_string(i));
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", game_wad(contents(names, names)).build());
  RunOutcome outcome = run_in_memory(fs);
  EXPECT_EQ(outcome.status, 0);
  // The WAD is read a few times in all; the rest are list-file records.
  EXPECT_LE(fs.reads, 20u + 4u);
}

}  // namespace
}  // namespace keldrave
