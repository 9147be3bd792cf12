// The built keldrave on the Freedoom WADs, checked against the test's own
// reading of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testing/process.h"
#include "testing/scratch.h"

namespace keldrave::e2e {
namespace {

namespace fs = std::filesystem;

// Bytes are little-endian, lowest first. The top byte is cast to unsigned before its shift, since
// as an int a value of 128 or more would run into the sign bit. FF FF FF FF gives -1. Nothing
// checks the range: at + 3 must lie within bytes.
int32_t le32(const Bytes& bytes, size_t at) {
  return static_cast<int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                              static_cast<uint32_t>(bytes[at + 3]) << 24);
}

uint16_t le16(const Bytes& bytes, size_t at) { return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8); }

// n bytes of the file from byte at, as a string.
std::string text_at(const Bytes& bytes, size_t at, size_t n) {
  // Built from a pointer and a length, so NUL padding stays in the string: an 8-byte name always
  // has size 8, and comparisons see its padding too.
  return {reinterpret_cast<const char*>(bytes.data()) + at, n};
}

struct Lump {
  int32_t offset;
  int32_t size;
  std::string name;
};

// Reads the entry count at byte 4 and the directory's place at byte 8, then 16 bytes per entry:
// offset, size, name. Entries keep their order and duplicates, on which the lookups by name below
// rely.
std::vector<Lump> directory_of(const Bytes& wad) {
  std::vector<Lump> lumps;
  int32_t count = le32(wad, 4);
  auto at = static_cast<size_t>(le32(wad, 8));
  for (int32_t i = 0; i < count; ++i, at += 16) {
    lumps.push_back({le32(wad, at), le32(wad, at + 4), text_at(wad, at + 8, 8)});
  }
  return lumps;
}

// The fields of one 16-byte record of WALLLIST.DAT, so that expected and written textures compare
// field by field.
struct Texture {
  std::string name;
  int32_t offset;
  uint8_t width, height, patches, mark;
  bool operator==(const Texture&) const = default;
};

// The name up to its first NUL, as a report shows it.
std::ostream& operator<<(std::ostream& out, const Texture& t) {
  return out << t.name.substr(0, t.name.find('\0')) << "@" << t.offset;
}

// The lump starts with a count and that many 32-bit offsets, each relative to the lump's start:
// for k = 2 the offset is read at start + 12. The Texture's own offset is counted from the start
// of the file instead.
std::vector<Texture> textures_of(const Bytes& wad, const Lump& lump) {
  std::vector<Texture> textures;
  auto start = static_cast<size_t>(lump.offset);
  for (int32_t k = 0; k < le32(wad, start); ++k) {
    size_t def = start + static_cast<size_t>(le32(wad, start + 4 + 4 * static_cast<size_t>(k)));
    static const std::set<uint16_t> marked = {5, 6, 11, 12, 13, 14, 15, 177, 178, 255, 256};
    // The first patch's entry begins at byte 22 of the definition and its number is at 26. It is
    // read only when the patch count at byte 20 is 1.
    bool one_marked_patch = le16(wad, def + 20) == 1 && marked.count(le16(wad, def + 26)) == 1;
    // Sizes and patch count keep only their low byte, as the record has one byte for each: a width
    // of 64 stays 64, one of 256 becomes 0.
    textures.push_back({text_at(wad, def, 8), static_cast<int32_t>(def),
                        static_cast<uint8_t>(le16(wad, def + 12)), static_cast<uint8_t>(le16(wad, def + 14)),
                        static_cast<uint8_t>(le16(wad, def + 20)), static_cast<uint8_t>(one_marked_patch)});
  }
  return textures;
}

class FreedoomWad : public ::testing::TestWithParam<const char*> {};

TEST_P(FreedoomWad, CompleteRunMatchesTheWad) {
  fs::path wad_path = fs::path(KELDRAVE_FREEDOOM_DIR) / GetParam();
  if (!fs::exists(wad_path)) {
    GTEST_SKIP() << wad_path << " is missing: run scripts/fetch-freedoom to fetch the Freedoom WADs";
  }
  std::ifstream in(wad_path, std::ios::binary);
  Bytes wad((std::istreambuf_iterator<char>(in)), {});
  Scratch dir;
  Result result = run_keldrave(dir.path(), {wad_path.string()});
  ASSERT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 10);
  EXPECT_EQ(dir.files(), (std::set<std::string>{"PATCINDX.DAT", "WALLLIST.DAT"}));

  // Every texture once, by name; on equal names TEXTURE2's first, and each
  // lump's textures in their own order.
  std::vector<Lump> lumps = directory_of(wad);
  std::vector<Texture> expected;
  for (const char* name : {"TEXTURE2", "TEXTURE1"}) {
    for (const Lump& lump : lumps) {
      // This works without padding because both names fill all 8 bytes; a shorter name needs its
      // NULs spelled out, as PNAMES does below.
      if (lump.name == name) {
        std::vector<Texture> more = textures_of(wad, lump);
        expected.insert(expected.end(), more.begin(), more.end());
      }
    }
  }
  // Only names are compared, so the sort must be stable: it keeps equal names in the order
  // gathered above.
  std::stable_sort(expected.begin(), expected.end(),
                   [](const Texture& a, const Texture& b) { return a.name < b.name; });
  Bytes walls = dir.read("WALLLIST.DAT");
  // The list has no header, so its size alone gives the number of records. Stopping here on a
  // mismatch also keeps the loop below from reading a partial record.
  ASSERT_EQ(walls.size(), 16 * expected.size());
  std::vector<Texture> listed;
  for (size_t k = 0; k < walls.size(); k += 16) {
    listed.push_back({text_at(walls, k, 8), le32(walls, k + 8), walls[k + 12], walls[k + 13], walls[k + 14],
                      walls[k + 15]});
  }
  EXPECT_EQ(listed, expected);

  // Every patch record is a lump of the patch's name.
  std::map<std::pair<int32_t, int32_t>, std::set<std::string>> names_at;
  // Several directory entries can share one offset and size, so each pair keeps a set of names.
  for (const Lump& lump : lumps) names_at[{lump.offset, lump.size}].insert(lump.name);
  const Lump* pnames = nullptr;
  for (const Lump& lump : lumps) {
    // The explicit length keeps the two NULs, without which the 6-character string would equal no
    // 8-byte name. With several PNAMES lumps the last one wins.
    if (lump.name == std::string("PNAMES\0\0", 8)) pnames = &lump;
  }
  ASSERT_NE(pnames, nullptr);
  Bytes index = dir.read("PATCINDX.DAT");
  size_t count = le16(wad, static_cast<size_t>(pnames->offset));
  ASSERT_EQ(index.size(), 8 * count);
  for (size_t k = 0; k < count; ++k) {
    auto name_at = static_cast<size_t>(pnames->offset) + 4 + 8 * k;
    std::string name = text_at(wad, name_at, 8);
    // PNAMES may spell a name in lower case: 'w' (119) becomes 'W' (87), while digits and NUL
    // padding stay.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    std::pair<int32_t, int32_t> record = {le32(index, 8 * k), le32(index, 8 * k + 4)};
    // A record that matches no lump gets an empty set from operator[], so the check fails with the
    // patch's number and name.
    EXPECT_TRUE(names_at[record].count(name)) << "patch " << k << " " << name.c_str();
  }
}

// Freedoom's IWADs start under both targets: none of the start-up's kinds,
// and their animations and switches all set up. Standard error has only the
// count of what the maps draw so (under boom, without the kinds Boom mends).
TEST_P(FreedoomWad, StartsUnderEitherTarget) {
  fs::path wad_path = fs::path(KELDRAVE_FREEDOOM_DIR) / GetParam();
  if (!fs::exists(wad_path)) {
    GTEST_SKIP() << wad_path << " is missing: run scripts/fetch-freedoom to fetch the Freedoom WADs";
  }
  const bool phase1 = std::string(GetParam()) == "freedoom1.wad";
  // What each WAD's maps draw so: the kinds Boom keeps, and tutti-frutti and
  // Medusa before them under vanilla.
  const std::map<std::string, std::pair<std::string, std::string>> drawn = {
      {"freedoom1.wad",
       {"tutti-frutti on 243 sides of 21 maps, ",
        "see-through on 235 sides of 4 maps, hall of mirrors on 565 sides of 19 maps"}},
      {"freedoom2.wad",
       {"tutti-frutti on 113 sides of 9 maps, ",
        "see-through on 78 sides of 2 maps, hall of mirrors on 244 sides of 14 maps"}},
      {"freedm.wad",
       {"tutti-frutti on 4 sides of 2 maps, ",
        "see-through on 1 side of 1 map, hall of mirrors on 76 sides of 6 maps"}},
  };
  // at() throws for a name not in the table, so a WAD added to the suite's values needs its entry
  // here too.
  const auto& [vanilla_only, kept] = drawn.at(GetParam());
  for (const char* target : {"vanilla", "boom"}) {
    SCOPED_TRACE(target);
    Scratch dir;
    Result result = run_keldrave(dir.path(), {"--target", target, "-l", "l.json", wad_path.string()});
    ASSERT_EQ(result.status, 0) << result.out;
    std::string drawn_line = "keldrave: by the maps' use: ";
    // The vanilla part ends in a comma and a blank, so kept can follow it directly; under boom
    // kept comes right after the prefix.
    if (std::string(target) == "vanilla") drawn_line.append("Medusa drawn on 0, ").append(vanilla_only);
    drawn_line.append(kept).append("\n");
    EXPECT_EQ(result.err, drawn_line);
    const Bytes bytes = dir.read("l.json");
    const std::string listing(bytes.begin(), bytes.end());
    EXPECT_NE(listing.find(std::string(R"("target":")") + target + "\""), std::string::npos);
    EXPECT_NE(listing.find(phase1 ? R"("mode":"ultimate")" : R"("mode":"commercial")"), std::string::npos);
    EXPECT_NE(listing.find(R"("start_up":{"textures_checked":true,"findings":[],)"), std::string::npos)
        << listing.substr(listing.find("\"start_up\""), 400);
    // The 233 flats, and a frame of each animation.
    size_t flats = 0;
    // A key that is not found gives npos, the largest size_t, so min takes the other one.
    const size_t end = std::min(listing.find(R"(],"maps":)"), listing.find(R"(],"textures":[)"));
    // Each search starts one past the last match, and the count stops at the first name at or
    // beyond end.
    for (size_t at = listing.find(R"("flats":[)"); (at = listing.find(R"({"name":)", at + 1)) < end;) ++flats;
    EXPECT_EQ(flats, 233u);
    EXPECT_NE(listing.find(R"("animation":"NUKAGE1..NUKAGE3")"), std::string::npos);
    EXPECT_NE(listing.find(R"("switch":"SW1BRCOM/SW2BRCOM")"), std::string::npos);
  }
}

// Each name is a file in KELDRAVE_FREEDOOM_DIR and goes through both tests above.
INSTANTIATE_TEST_SUITE_P(Freedoom, FreedoomWad,
                         ::testing::Values("freedoom1.wad", "freedoom2.wad", "freedm.wad"));

}  // namespace
}  // namespace keldrave::e2e
