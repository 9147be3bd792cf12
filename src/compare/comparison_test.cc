/*
 * Builds pairs of small WADs in memory, compares them, and checks the verdict on each texture and
 * flat. Pair does the work from bytes to Comparison in its constructor, and the table-driven tests
 * walk their cases through it, matching results to expectations by printable name. The remaining
 * tests vary the game target and the work allowed, or call the pixel functions directly on
 * hand-made images. Each case builds a Pair of its own, so no case depends on another.
 */
#include "compare/comparison.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "compare/version.h"
#include "testing/memory_console.h"
#include "testing/memory_file_system.h"
#include "testing/wad_builder.h"

namespace keldrave {
namespace {

// What a comparison says of one texture of the new version.
struct Expected {
  // Each argument has a default, so {} in a table means an unchanged texture with no flags, no
  // measured difference and no gained kinds. An empty was_ stands for the texture's own name when
  // an old one was matched.
  Expected(ChangeKind kind_ = ChangeKind::unchanged, std::string was_ = "", bool size_ = false,
           bool patches_ = false, std::optional<PixelDifference> difference_ = {},
           std::vector<CheckKind> gained_ = {}, bool regressed_ = false)
      : kind(kind_),
        was(std::move(was_)),
        size(size_),
        patches(patches_),
        difference(difference_),
        gained(std::move(gained_)),
        regressed(regressed_) {}
  ChangeKind kind = ChangeKind::unchanged;
  std::string was;  // the old name it was matched with
  bool size = false;
  bool patches = false;
  // An empty optional and PixelDifference{} are different expectations: the first says that
  // nothing was measured, the second that the images were measured and no pixel differed.
  std::optional<PixelDifference> difference;
  // Compared with the output of kinds_of(), so several kinds must be listed in CheckKind order.
  std::vector<CheckKind> gained;
  bool regressed = false;
};

// Two versions of a gallery WAD, each read alone as the game loads it.
struct Pair {
  MemoryFileSystem fs;
  MemoryConsole console;
  // Built from fs and console, and handed on to the files and sets below. Members are constructed
  // in the order of declaration and destroyed in reverse, so these must stay above what uses them.
  Runtime runtime{fs, console};
  InputFile old_file{runtime, "old.wad"};
  InputFile new_file{runtime, "new.wad"};
  LoadedSet old_set{runtime};
  LoadedSet new_set{runtime};
  // Optional because a Version is built from a set that is filled only in the constructor's body.
  std::optional<Version> old_version;
  std::optional<Version> new_version;
  Comparison comparison;

  // The default work is 2 to the 28th, 268,435,456 units, and the same figure is given to each
  // version. Tests that want reading to run out pass a smaller one.
  Pair(const Bytes& old_wad, const Bytes& new_wad, uint64_t work = uint64_t{1} << 28,
       GameTarget target = GameTarget::vanilla) {
    // The order matters: the bytes must be in the file system before the files are opened, the
    // files open before they join their sets, and the sets filled before the versions read them.
    fs.put("old.wad", old_wad);
    fs.put("new.wad", new_wad);
    old_file.open();
    new_file.open();
    old_set.add_wad(old_file);
    new_set.add_wad(new_file);
    old_version.emplace(old_set, work, target);
    new_version.emplace(new_set, work, target);
    comparison = compare_versions(*old_version, *new_version);
  }

  std::string old_name(size_t i) const { return printable_name(old_version->textures().at(i).name); }
  // Keys are the names as the new definitions hold them, so "wall" stays in lower case. The
  // pointers lead into comparison and must not outlive this Pair.
  std::map<std::string, const TextureChange*> by_name() const {
    std::map<std::string, const TextureChange*> changes;
    for (size_t i = 0; i < comparison.textures.size(); ++i)
      changes[printable_name(new_version->textures()[i].name)] = &comparison.textures[i];
    return changes;
  }
};

// Two by two pixels, each of another index, so that a shift or a swap of patches shows up in the
// digest. In these pictures a dot is a pixel that no post covers.
const Bytes kAbcd = picture_of({"ab", "cd"});

struct PairCase {
  const char* what;
  Bytes old_wad;
  Bytes new_wad;
  std::map<std::string, Expected> expected;  // by the new version's names, every one
  std::vector<std::string> removed;
  // Written by position in the tables: unchanged, changed, added, removed, renamed, regressed. So
  // {1, 0, 2, 2, 0, 0} is one unchanged, two added and two removed.
  ChangeCounts counts;
  bool palette_changed = false;
};

TEST(Comparison, EachKindOfChangeBesideItsNearestUnchangedCase) {
  // WALL stays first in most of the WADs below, which keeps never-drawn on the same texture in
  // both versions. The case that swaps WALL and DOOR moves that kind on purpose, and DOOR
  // regresses with its picture unchanged.
  const TextureDef wall{"WALL", 2, 2, {0}};
  const TextureDef door{"DOOR", 2, 2, {0}};
  const std::vector<GalleryPatch> p1 = {{"P1", kAbcd}};
  // P2 holds the same picture as P1 under another name. When P1 alone changes, WALL and DOOR must
  // change while OTHER, drawn from P2, must not.
  const Bytes two_users = gallery_wad({wall, door, {"OTHER", 2, 2, {1}}}, {{"P1", kAbcd}, {"P2", kAbcd}});
  // A PixelDifference reads count, x0, y0, x1, y1. In the taller case WALL grows from 2 by 2 to 2
  // by 3: the new row is covered by no post, which equals lying outside the old image, so the
  // measured count is 0 although the size, and with it the digest, differs. In the last case
  // DOOR's picture has one pixel unlike WALL's, which is enough to make it added and not renamed.
  const std::vector<PairCase> cases = {
      {"the same WAD against itself",
       two_users,
       two_users,
       {{"WALL", {}}, {"DOOR", {}}, {"OTHER", {}}},
       {},
       {3, 0, 0, 0, 0, 0},
       false},
      {"a pixel changed in a patch that two textures use",
       two_users,
       gallery_wad({wall, door, {"OTHER", 2, 2, {1}}}, {{"P1", picture_of({"ab", "cx"})}, {"P2", kAbcd}}),
       {{"WALL", {ChangeKind::changed, "WALL", false, false, PixelDifference{1, 1, 1, 1, 1}}},
        {"DOOR", {ChangeKind::changed, "DOOR", false, false, PixelDifference{1, 1, 1, 1, 1}}},
        {"OTHER", {}}},
       {},
       {1, 2, 0, 0, 0, 0},
       false},
      {"a patch moved by one column",
       gallery_wad({{"WALL", 3, 2, {0}}}, p1),
       gallery_wad({{"WALL", 3, 2, {0}, {{1, 0}}}}, p1),
       // ab. -> .ab and cd. -> .cd: all six pixels differ.
       {{"WALL", {ChangeKind::changed, "WALL", false, true, PixelDifference{6, 0, 0, 2, 1}}}},
       {},
       {0, 1, 0, 0, 0, 0},
       false},
      {"a texture made taller, its pixels the same where both have them",
       gallery_wad({wall}, p1),
       gallery_wad({{"WALL", 2, 3, {0}}}, p1),
       // Its one-patch columns now show garbage below the patch.
       {{"WALL",
         {ChangeKind::changed, "WALL", true, false, PixelDifference{}, {CheckKind::see_through}, true}}},
       {},
       {0, 1, 0, 0, 0, 1},
       false},
      {"a texture renamed",
       gallery_wad({wall, {"OLDNAME", 2, 2, {0}, {{1, 0}}}}, p1),
       gallery_wad({wall, {"NEWNAME", 2, 2, {0}, {{1, 0}}}}, p1),
       {{"WALL", {}}, {"NEWNAME", {ChangeKind::renamed, "OLDNAME"}}},
       {},
       {1, 0, 0, 0, 1, 0},
       false},
      {"two renames of one picture: which is which is not known",
       gallery_wad({wall, {"OLD1", 2, 2, {0}}, {"OLD2", 2, 2, {0}}}, p1),
       gallery_wad({wall, {"NEW1", 2, 2, {0}}, {"NEW2", 2, 2, {0}}}, p1),
       {{"WALL", {}}, {"NEW1", {ChangeKind::added}}, {"NEW2", {ChangeKind::added}}},
       {"OLD1", "OLD2"},
       {1, 0, 2, 2, 0, 0},
       false},
      {"a name reused for another picture",
       gallery_wad({wall, door}, {{"P1", kAbcd}, {"P2", picture_of({"xy", "zw"})}}),
       gallery_wad({wall, {"DOOR", 2, 2, {1}}}, {{"P1", kAbcd}, {"P2", picture_of({"xy", "zw"})}}),
       {{"WALL", {}}, {"DOOR", {ChangeKind::changed, "DOOR", false, true, PixelDifference{4, 0, 0, 1, 1}}}},
       {},
       {1, 1, 0, 0, 0, 0},
       false},
      {"a palette changed alone",
       gallery_wad({wall}, p1, false),
       gallery_wad({wall}, p1),
       {{"WALL", {}}},
       {},
       {1, 0, 0, 0, 0, 0},
       true},
      {"a texture that gains a missing patch",
       gallery_wad({{"WALL", 2, 2, {0, 1}}}, {{"P1", kAbcd}, {"P2", picture_of({"x."})}}),
       gallery_wad({{"WALL", 2, 2, {0, 1}}}, {{"P1", kAbcd}, {"P2", std::nullopt}}),
       // P2 is no longer drawn over P1's top left pixel, and the game stops.
       {{"WALL",
         {ChangeKind::changed,
          "WALL",
          false,
          false,
          PixelDifference{1, 0, 0, 0, 0},
          {CheckKind::missing_patch},
          true}}},
       {},
       {0, 1, 0, 0, 0, 1},
       false},
      {"the first texture of TEXTURE1 taken by another: the same pictures, never-drawn moves",
       gallery_wad({wall, door}, p1),
       gallery_wad({door, wall}, p1),
       {{"DOOR", {ChangeKind::unchanged, "DOOR", false, false, std::nullopt, {CheckKind::never_drawn}, true}},
        {"WALL", {}}},
       {},
       {2, 0, 0, 0, 0, 1},
       false},
      {"a name in another letter case",
       gallery_wad({wall}, p1),
       gallery_wad({{"wall", 2, 2, {0}}}, p1),
       {{"wall", {ChangeKind::unchanged, "WALL"}}},
       {},
       {1, 0, 0, 0, 0, 0},
       false},
      {"a texture added and one removed",
       gallery_wad({wall}, p1),
       gallery_wad({door}, {{"P1", picture_of({"ab", "ce"})}}),
       {{"DOOR", {ChangeKind::added}}},
       {"WALL"},
       {0, 0, 1, 1, 0, 0},
       false},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.what);
    Pair pair(c.old_wad, c.new_wad);
    const Comparison& comparison = pair.comparison;
    EXPECT_EQ(comparison.counts, c.counts);
    EXPECT_EQ(comparison.palette_changed, c.palette_changed);
    std::vector<std::string> removed;
    // The indices count in the old version's list. The vectors are compared in order, so the
    // expected names must follow the old WAD's order.
    for (size_t i : comparison.removed) removed.push_back(pair.old_name(i));
    EXPECT_EQ(removed, c.removed);
    const auto changes = pair.by_name();
    // Equal sizes, together with each expected name being found below, prove that no texture
    // beyond the expected ones came out. A failed ASSERT leaves the whole test, so the cases after
    // it do not run.
    ASSERT_EQ(changes.size(), c.expected.size());
    for (const auto& [name, expected] : c.expected) {
      SCOPED_TRACE(name);
      ASSERT_EQ(changes.count(name), 1U);
      const TextureChange& change = *changes.at(name);
      // Compared as words so that a failure prints "renamed" or "added" and not a bare enum value.
      EXPECT_EQ(change_name(change.kind), change_name(expected.kind));
      // For {"WALL", {}} the expected old name becomes "WALL" itself. For an added texture
      // change.old is empty and both sides are the empty string.
      EXPECT_EQ(change.old ? pair.old_name(*change.old) : "",
                expected.was.empty() && change.old ? name : expected.was);
      EXPECT_EQ(change.size, expected.size);
      EXPECT_EQ(change.patches, expected.patches);
      EXPECT_EQ(change.difference, expected.difference);
      EXPECT_EQ(kinds_of(change.gained), expected.gained);
      EXPECT_EQ(change.regressed, expected.regressed);
      // Compares addresses: the lookup must find this very element, not one that merely looks
      // equal. For "wall" it also shows that the lookup ignores letter case.
      EXPECT_EQ(comparison.of(LumpName::of(name)), &change);
    }
  }
}

TEST(Comparison, AKindTheTargetMendsIsNoRegression) {
  // The one patch is 136 rows tall: the old texture shows 128 of them, the
  // new one every row, taller than the 1994 game draws a wall.
  const std::vector<GalleryPatch> tall = {{"P1", picture_of(std::vector<std::string>(136, "ab"))}};
  // The texture's height of 128 cuts off the patch's last 8 rows; at 136 none are cut. The size
  // therefore changes under both targets, and only the verdict on the height may depend on the
  // target.
  const Bytes old_wad = gallery_wad({{"WALL", 2, 128, {0}}}, tall);
  const Bytes new_wad = gallery_wad({{"WALL", 2, 136, {0}}}, tall);
  const Pair vanilla(old_wad, new_wad, uint64_t{1} << 28, GameTarget::vanilla);
  // Asserted, not expected, because the lines below index element 0.
  ASSERT_EQ(vanilla.comparison.textures.size(), 1U);
  EXPECT_TRUE(vanilla.comparison.textures[0].size);
  EXPECT_EQ(kinds_of(vanilla.comparison.textures[0].gained),
            (std::vector<CheckKind>{CheckKind::taller_than_128}));
  EXPECT_TRUE(vanilla.comparison.textures[0].regressed);
  const Pair boom(old_wad, new_wad, uint64_t{1} << 28, GameTarget::boom);
  ASSERT_EQ(boom.comparison.textures.size(), 1U);
  EXPECT_TRUE(boom.comparison.textures[0].size);
  // The same two WADs under the other target: the size still differs, but no kind is gained, so
  // nothing regresses.
  EXPECT_TRUE(kinds_of(boom.comparison.textures[0].gained).empty());
  EXPECT_FALSE(boom.comparison.textures[0].regressed);
  EXPECT_EQ(boom.comparison.counts.regressed, 0U);
}

// A WAD of one texture and these flats between F_START and F_END.
Bytes flats_wad(const std::vector<std::pair<std::string, Bytes>>& flats) {
  // The texture, its patch and the palette are the same whatever flats are passed, so a difference
  // between two of these WADs can come only from the flats.
  WadBuilder wad;
  wad.lump("PLAYPAL", playpal_lump())
      .lump("TEXTURE1", texture_lump({{"WALL", 2, 2, {0}}}))
      .lump("PNAMES", pnames_lump({"P1"}))
      .marker("P_START")
      .lump("P1", kAbcd)
      .marker("P_END")
      .marker("F_START");
  // Written in the order given, repeated names included; the case of a name given twice depends on
  // both lumps being there.
  for (const auto& [name, bytes] : flats) wad.lump(name, bytes);
  return wad.marker("F_END").build();
}

TEST(Comparison, FlatsByTheirFourThousandNinetySixBytes) {
  // 64 by 64 pixels, one byte each, all of index 7.
  const Bytes plain(4096, 7);
  Bytes dotted = plain;
  dotted[64 * 10 + 3] = 9;  // the pixel at 3, 10
  Bytes longer = plain;
  longer.resize(4200, 1);  // the game reads none of the bytes after 4,096
  // 4,000 bytes are 62 full rows of 64 and 32 bytes of row 62. The 96 missing pixels are the right
  // half of row 62 and all of row 63, hence the box from 0, 62 to 63, 63 in the cases below.
  const Bytes shorter(plain.begin(), plain.begin() + 4000);
  // The longer lump appears in two cases with opposite verdicts. An existing flat that grows to it
  // gains flat-size and regresses, since any gained kind counts; a newly added flat of that length
  // does not, since an added one regresses only by a kind on which the game stops. The shorter
  // lump is such a kind, so ADDED regresses with it.
  struct FlatCase {
    const char* what;
    std::vector<std::pair<std::string, Bytes>> old_flats;
    std::vector<std::pair<std::string, Bytes>> new_flats;
    std::map<std::string, Expected> expected;  // by the new version's names, every one
    std::vector<std::string> removed;
    ChangeCounts counts;
    // The kinds of start-up gained and lost, by name: "gained flat-size";
    // none where a name is not given.
    std::map<std::string, std::string> kinds = {};
  } cases[] = {
      {"the same flats", {{"FLOOR", plain}}, {{"FLOOR", plain}}, {{"FLOOR", {}}}, {}, {1, 0, 0, 0, 0, 0}},
      {"one pixel changed",
       {{"FLOOR", plain}},
       {{"FLOOR", dotted}},
       {{"FLOOR", {ChangeKind::changed, "FLOOR", false, false, PixelDifference{1, 3, 10, 3, 10}}}},
       {},
       {0, 1, 0, 0, 0, 0}},
      {"a lump cut short: the rest of its 4,096 bytes is no pixel, and the game reads past it",
       {{"FLOOR", plain}, {"SAME", plain}},
       {{"FLOOR", shorter}, {"SAME", plain}},
       {{"FLOOR", {ChangeKind::changed, "FLOOR", false, false, PixelDifference{96, 0, 62, 63, 63}, {}, true}},
        {"SAME", {}}},
       {},
       {1, 1, 0, 0, 0, 1},
       {{"FLOOR", "gained flat-size"}}},
      {"a lump mended to its 4,096 bytes",
       {{"FLOOR", shorter}, {"SAME", plain}},
       {{"FLOOR", plain}, {"SAME", plain}},
       {{"FLOOR", {ChangeKind::changed, "FLOOR", false, false, PixelDifference{96, 0, 62, 63, 63}}},
        {"SAME", {}}},
       {},
       {1, 1, 0, 0, 0, 0},
       {{"FLOOR", "lost flat-size"}}},
      {"bytes after the 4,096 the game reads: the same picture, but a kind it had not",
       {{"FLOOR", plain}},
       {{"FLOOR", longer}},
       {{"FLOOR", {ChangeKind::unchanged, "", false, false, {}, {}, true}}},
       {},
       {1, 0, 0, 0, 0, 1},
       {{"FLOOR", "gained flat-size"}}},
      {"a name twice: the game takes the last",
       {{"FLOOR", plain}},
       {{"FLOOR", dotted}, {"FLOOR", plain}},
       {{"FLOOR", {}}},
       {},
       {1, 0, 0, 0, 0, 0}},
      {"a name in another letter case",
       {{"FLOOR", plain}},
       {{"floor", plain}},
       {{"floor", {ChangeKind::unchanged, "FLOOR"}}},
       {},
       {1, 0, 0, 0, 0, 0}},
      {"a flat renamed",
       {{"FLOOR", plain}, {"OLDNAME", dotted}},
       {{"FLOOR", plain}, {"NEWNAME", dotted}},
       {{"FLOOR", {}}, {"NEWNAME", {ChangeKind::renamed, "OLDNAME"}}},
       {},
       {1, 0, 0, 0, 1, 0}},
      {"two renames of one picture, a flat added and one removed",
       {{"OLD1", plain}, {"OLD2", plain}, {"GONE", dotted}},
       {{"NEW1", plain}, {"NEW2", plain}, {"ADDED", shorter}},
       // An added flat on which the game stops (it reads past the lump)
       // regressed; the others did not.
       {{"NEW1", {ChangeKind::added}},
        {"NEW2", {ChangeKind::added}},
        {"ADDED", {ChangeKind::added, "", false, false, {}, {}, true}}},
       {"OLD1", "OLD2", "GONE"},
       {0, 0, 3, 3, 0, 1}},
      {"an added flat of a kind on which the game goes on",
       {{"FLOOR", plain}},
       {{"FLOOR", plain}, {"ADDED", longer}},
       {{"FLOOR", {}}, {"ADDED", {ChangeKind::added}}},
       {},
       {1, 0, 1, 0, 0, 0}},
  };
  for (const FlatCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Pair pair(flats_wad(c.old_flats), flats_wad(c.new_flats));
    EXPECT_EQ(pair.comparison.counts, (ChangeCounts{1, 0, 0, 0, 0, 0}));  // the one texture, the same
    // Asserted because the next line dereferences the pointer.
    ASSERT_NE(pair.comparison.flats, nullptr);
    const Comparison& flats = *pair.comparison.flats;
    EXPECT_EQ(flats.counts, c.counts);
    std::vector<std::string> removed;
    for (size_t i : flats.removed) removed.push_back(printable_name(pair.old_version->flats().at(i).name));
    EXPECT_EQ(removed, c.removed);
    ASSERT_EQ(flats.textures.size(), c.expected.size());
    for (size_t i = 0; i < flats.textures.size(); ++i) {
      // The comparison's entries and the new version's flats run in parallel, so one index serves
      // both. A name given twice in the WAD must leave a single entry here.
      const std::string name = printable_name(pair.new_version->flats()[i].name);
      SCOPED_TRACE(name);
      // Guards the at() below, which would throw for a flat that the case does not name.
      ASSERT_EQ(c.expected.count(name), 1U);
      const Expected& expected = c.expected.at(name);
      const TextureChange& change = flats.textures[i];
      EXPECT_EQ(change_name(change.kind), change_name(expected.kind));
      EXPECT_EQ(change.old ? printable_name(pair.old_version->flats()[*change.old].name) : "",
                expected.was.empty() && change.old ? name : expected.was);
      EXPECT_EQ(change.difference, expected.difference);
      EXPECT_EQ(change.regressed, expected.regressed);
      std::string kinds;
      // Joins the words with spaces, gained before lost, such as "gained flat-size". The bits of a
      // flat's set are StartUpKind values, so they must go through start_up_kinds_of(); kinds_of()
      // would read the same bits as texture kinds.
      for (auto [set, word] : {std::pair{change.gained, "gained"}, std::pair{change.lost, "lost"}}) {
        for (StartUpKind kind : start_up_kinds_of(set))
          kinds +=
              (kinds.empty() ? "" : " ") + std::string(word) + " " + std::string(start_up_kind_name(kind));
      }
      EXPECT_EQ(kinds, c.kinds.contains(name) ? c.kinds.at(name) : "");
      EXPECT_EQ(flats.of(LumpName::of(name)), &change);
    }
  }
  // Textures alone: no flats are compared.
  const Pair without(gallery_wad({{"WALL", 2, 2, {0}}}, {{"P1", kAbcd}}),
                     gallery_wad({{"WALL", 2, 2, {0}}}, {{"P1", kAbcd}}));
  // Null, not an empty Comparison: code that uses flats has to test the pointer first.
  EXPECT_EQ(without.comparison.flats, nullptr);
}

TEST(Comparison, TexturesTheWorkDoesNotReachAreNotCompared) {
  // Each 64 by 64, of one patch that the two versions draw in another
  // colour.
  const std::vector<GalleryPatch> p1 = {
      {"P1", picture_of(std::vector<std::string>(64, std::string(64, 'a')))}};
  const std::vector<GalleryPatch> p2 = {
      {"P1", picture_of(std::vector<std::string>(64, std::string(64, 'b')))}};
  // Both textures are drawn from the single patch P1, so the recoloured patch changes A and B
  // alike. Reading either version in full must therefore report two changes.
  const Bytes old_wad = gallery_wad({{"A", 64, 64, {0}}, {"B", 64, 64, {0}}}, p1);
  const Bytes new_wad = gallery_wad({{"A", 64, 64, {0}}, {"B", 64, 64, {0}}}, p2);
  const Pair whole(old_wad, new_wad);
  // The control: with the default work both changes are seen, so the lower count below comes from
  // the work running out and not from the WADs.
  EXPECT_EQ(whole.comparison.counts.changed, 2U);
  EXPECT_FALSE(whole.comparison.out_of_work);
  // Work for A, its patch read and its pixels composed, and not for B.
  const Pair cut(old_wad, new_wad, 120000);
  // B's pixels do differ, but its versions were not both reached, so it is counted unchanged and
  // out_of_work is what tells the two apart. The figure of 120,000 has to lie between the work for
  // A alone and that for A and B; if reading comes to charge work differently, it must be chosen
  // anew.
  EXPECT_TRUE(cut.comparison.out_of_work);
  EXPECT_EQ(cut.comparison.counts.changed, 1U);
  EXPECT_EQ(cut.comparison.counts.unchanged, 1U);
}

TEST(Comparison, PixelsDifferWhereOneImageHasNoneOrAnotherIndex) {
  IndexedImage old_image(2, 2);
  IndexedImage new_image(3, 1);
  // One entry a pixel, row by row: four for the 2 by 2 image and three for the 3 by 1 one. The
  // comparison walks the 3 by 2 area that holds them both.
  old_image.opaque = {1, 1, 0, 0};
  old_image.indices = {5, 6, 0, 0};
  new_image.opaque = {1, 1, 1};
  new_image.indices = {5, 7, 8};
  // (1, 0) another index, (2, 0) only in the new image; row 1 is
  // transparent in the old and outside the new.
  EXPECT_EQ(pixel_difference(old_image, new_image), (PixelDifference{2, 1, 0, 2, 0}));
  // The pixel at 0, 1 is uncovered in the old image and below the last row of the new one. Both
  // read as no pixel, so they are equal.
  EXPECT_FALSE(pixel_differs(old_image, new_image, 0, 1));
  EXPECT_EQ(pixel_difference(old_image, old_image).count, 0U);
  // A covered pixel of index 0 is not a transparent one.
  IndexedImage black(1, 1);
  // Only the cover is set. The pixel differs from that of a fresh 1 by 1 image by being covered
  // and not by its index, which both the digest and the pixel count must notice.
  black.opaque = {1};
  EXPECT_NE(pixel_digest(black), pixel_digest(IndexedImage(1, 1)));
  EXPECT_EQ(pixel_difference(IndexedImage(1, 1), black).count, 1U);
}

}  // namespace
}  // namespace keldrave
