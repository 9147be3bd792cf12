#include "checks/texture_checks.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "wad/patch_picture.h"

namespace keldrave {
namespace {

// What is known of each kind, in CheckKind order: its name, whether the
// game stops (or does what is undefined) on a texture of it, whether it
// carries column ranges, and what it means, in one line for a person.
struct KindFacts {
  std::string_view name;
  bool stops = false;
  bool columns = false;
  std::string_view meaning;
};
constexpr std::array<KindFacts, kCheckKinds> kKinds = {{
    {"missing-patch", true, false, "a patch's name has no lump: the game stops as it starts"},
    {"bad-patch-index", true, false, "a patch number outside PNAMES: the game reads past its table"},
    {"bad-directory", true, false,
     "its offset in the texture lump's table is past the lump's end: the game stops"},
    {"over-64k", true, false, "its composite columns take over 64 KB: the game stops"},
    {"hole", false, true,
     "columns that no patch covers: the game sets up no column from the first of them on"},
    {"medusa", false, true, "composite columns: garbage as the middle texture of a two-sided line"},
    {"see-through", false, true, "columns that show garbage on a one-sided wall"},
    {"y-origin-ignored", false, true, "one-patch columns of a patch whose y origin the game takes as 0"},
    {"post-shift", false, true,
     "composite columns with a post from above the top edge, which the game shifts down to row 0 (drawn here "
     "cut off at the top)"},
    {"tall-patch", false, true,
     "columns of a tall patch, each post's start taken from the top (drawn here as the game does)"},
    {"column-offset-wraps", false, true,
     "one-patch columns whose data starts too far into the lump for the game's 16 bits"},
    {"lump-number-wraps", false, true,
     "one-patch columns of a lump numbered 32,768 or later: past the game's 16 bits"},
    {"width-wrap", false, true,
     "columns past the largest power of two in the width: a wall never shows them"},
    {"under-128", false, false, "under 128 rows: on a taller wall, the rows below it show garbage"},
    {"taller-than-128", false, false, "over 128 rows: a wall never shows the rows from 128 on"},
    {"shadowed", false, false, "an earlier texture has its name: the game uses that one"},
    {"never-drawn", false, false, "the first texture of TEXTURE1: the game takes its number for no texture"},
    {"patch-differs", false, false,
     "the game draws another lump for one of its patches than the index records"},
}};

const KindFacts& facts(CheckKind kind) { return kKinds[static_cast<size_t>(kind)]; }

// The game draws a wall's rows from a column of 128 bytes at most.
constexpr int kWallRows = 128;
// The game keeps a composite texture's columns in 64 KB.
constexpr int64_t kCompositeBytes = 65536;
// The game keeps a column's lump number, a signed 16-bit value, and the
// offset of its pixels (3 past its posts' start), an unsigned one.
constexpr int64_t kFirstWrappingLump = 32768;
constexpr int64_t kPixelsAfterColumnStart = 3;
constexpr int64_t kMaxColumnOffset = 65535;
// Work units: each column of a texture, for the memory and the walks of it.
constexpr uint64_t kColumnUnits = 16;

// Rows [0, 128) of one composite column that some post covers.
using RowBits = std::array<uint64_t, 2>;

// The low n bits of a word, n in [0, 64].
uint64_t low_bits(int n) { return n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1; }

// Rows [from, to) of one word's 64, clipped to it, as bits of that word.
uint64_t word_rows(int word, int from, int to) {
  const int lo = std::max(from, 64 * word);
  const int hi = std::min(to, 64 * word + 64);
  return lo < hi ? low_bits(hi - lo) << (lo - 64 * word) : 0;
}

void set_rows(RowBits& bits, int from, int to) {
  for (int word = 0; word < 2; ++word) bits[static_cast<size_t>(word)] |= word_rows(word, from, to);
}

bool all_rows(const RowBits& bits, int rows) {
  for (int word = 0; word < 2; ++word) {
    const uint64_t wanted = word_rows(word, 0, rows);
    if ((bits[static_cast<size_t>(word)] & wanted) != wanted) return false;
  }
  return true;
}

std::vector<ColumnRange> ranges_of(const std::vector<uint8_t>& columns) {
  std::vector<ColumnRange> ranges;
  for (size_t x = 0; x < columns.size(); ++x) {
    if (columns[x] == 0) continue;
    if (!ranges.empty() && ranges.back().last + 1 == static_cast<int>(x)) {
      ranges.back().last = static_cast<int>(x);
    } else {
      ranges.push_back({static_cast<int>(x), static_cast<int>(x)});
    }
  }
  return ranges;
}

// The picture's width from its header, or none when the lump is shorter.
std::optional<int> picture_width(std::span<const uint8_t> bytes) {
  if (bytes.size() < PictureHeader::kBytes) return std::nullopt;
  return PictureHeader::decode(bytes.first<PictureHeader::kBytes>()).width;
}

}  // namespace

std::string_view kind_name(CheckKind kind) { return facts(kind).name; }

std::optional<CheckKind> kind_named(std::string_view name) {
  auto it =
      std::find_if(kKinds.begin(), kKinds.end(), [&](const KindFacts& kind) { return kind.name == name; });
  if (it == kKinds.end()) return std::nullopt;
  return static_cast<CheckKind>(it - kKinds.begin());
}

bool stops_game(CheckKind kind) { return facts(kind).stops; }

bool has_columns(CheckKind kind) { return facts(kind).columns; }

std::string_view kind_meaning(CheckKind kind) { return facts(kind).meaning; }

const KindFound* TextureChecks::find(CheckKind kind) const {
  for (const KindFound& found : kinds) {
    if (found.kind == kind) return &found;
  }
  return nullptr;
}

void TextureChecks::add(CheckKind kind) {
  if (has(kind)) return;
  auto at =
      std::find_if(kinds.begin(), kinds.end(), [&](const KindFound& found) { return found.kind > kind; });
  kinds.insert(at, {kind, {}});
}

TextureChecks check_texture(const TextureDefinition& definition, PatchLumps& lumps, CheckWork& work) {
  TextureChecks checks;
  const int width = std::max<int>(definition.width, 0);
  const int height = definition.height;
  const int rows = std::clamp(height, 0, kWallRows);
  const size_t patch_count = std::min(definition.patches.size(), definition.patches_wanted());
  const auto columns = static_cast<size_t>(width);

  // The columns a patch covers, clipped to the texture: [from, to).
  auto covered = [&](size_t j, const PatchLump& lump, int& from, int& to) {
    const std::optional<int> patch_width =
        lump.state == PatchLump::State::found ? picture_width(lump.bytes) : std::nullopt;
    const int x1 = definition.patches[j].x;
    from = std::max(x1, 0);
    to = std::min(x1 + patch_width.value_or(0), width);
    return from < to;
  };

  // Each column of the texture costs its work, walked or not.
  if (!work.spend(kColumnUnits * columns)) {
    checks.cut = true;
    return checks;
  }
  // The count of each column, as the game keeps it and as it is, and the
  // last patch that covers it.
  std::vector<uint32_t> count(columns, 0);
  std::vector<int64_t> last(columns, -1);
  // The names and numbers given so far, each once however many patches
  // share them.
  std::unordered_set<uint64_t> missing_seen;
  std::unordered_set<int> bad_seen;
  for (size_t j = 0; j < patch_count && !checks.cut; ++j) {
    const PatchLump& lump = lumps.lump(j);
    if (lump.state == PatchLump::State::missing && missing_seen.insert(lump.name.key()).second) {
      checks.missing_patches.push_back(lump.name);
    }
    const int number = static_cast<int16_t>(definition.patches[j].patch);
    if (lump.state == PatchLump::State::bad_index && bad_seen.insert(number).second) {
      checks.bad_patch_numbers.push_back(number);
    }
    int from = 0, to = 0;
    if (!work.spend(kPatchEntryUnits) ||
        (covered(j, lump, from, to) && !work.spend(static_cast<uint64_t>(to - from)))) {
      checks.cut = true;
      break;
    }
    for (int x = from; x < to; ++x) {
      ++count[static_cast<size_t>(x)];
      last[static_cast<size_t>(x)] = static_cast<int64_t>(j);
    }
  }

  std::vector<std::vector<uint8_t>> marks(kCheckKinds);
  auto mark = [&](CheckKind kind, int x) {
    std::vector<uint8_t>& of_kind = marks[static_cast<size_t>(kind)];
    if (of_kind.empty()) of_kind.assign(columns, 0);
    of_kind[static_cast<size_t>(x)] = 1;
  };
  size_t first_hole = columns;
  for (size_t x = 0; x < columns; ++x) {
    if ((count[x] & 0xFF) == 0) {
      mark(CheckKind::hole, static_cast<int>(x));
      first_hole = std::min(first_hole, x);
    }
  }
  std::vector<uint8_t> composite(columns, 0);
  int64_t composite_columns = 0;
  for (size_t x = 0; x < first_hole; ++x) {
    if ((count[x] & 0xFF) >= 2) {
      composite[x] = 1;
      ++composite_columns;
      mark(CheckKind::medusa, static_cast<int>(x));
    }
  }
  std::vector<RowBits> rows_written(composite_columns > 0 ? columns : 0);

  // Each patch's columns, post by post.
  for (size_t j = 0; j < patch_count && !checks.cut; ++j) {
    const PatchLump& lump = lumps.lump(j);
    int from = 0, to = 0;
    if (!covered(j, lump, from, to)) continue;
    const TexturePatch& patch = definition.patches[j];
    for (int x = from; x < to && !checks.cut; ++x) {
      const auto column = static_cast<size_t>(x);
      const bool drawn_alone = composite[column] == 0 && last[column] == static_cast<int64_t>(j);
      const std::optional<int64_t> at = column_offset(lump.bytes, static_cast<size_t>(x - patch.x));
      if (drawn_alone) {
        if (patch.y != 0) mark(CheckKind::y_origin_ignored, x);
        if (lump.number >= kFirstWrappingLump) mark(CheckKind::lump_number_wraps, x);
        if (at && (*at + kPixelsAfterColumnStart < 0 || *at + kPixelsAfterColumnStart > kMaxColumnOffset)) {
          mark(CheckKind::column_offset_wraps, x);
        }
      }
      if (!at) {
        // The game reads a column that the lump does not hold.
        if (drawn_alone && rows > 0) mark(CheckKind::see_through, x);
        continue;
      }
      PostReader reader(lump.bytes, *at);
      PostReader::Post post;
      int previous_top = -1;
      bool first_post = true;
      for (;;) {
        if (!work.spend(1)) {
          checks.cut = true;
          break;
        }
        if (reader.next(post) != PostReader::Step::post) {
          // No post, or a lump that ends inside the column: the game draws
          // whatever follows.
          if (first_post && drawn_alone && rows > 0) mark(CheckKind::see_through, x);
          break;
        }
        if (previous_top >= 0 && post.top <= previous_top) mark(CheckKind::tall_patch, x);
        previous_top = post.top;
        if (first_post && drawn_alone && post.length < rows) mark(CheckKind::see_through, x);
        first_post = false;
        if (composite[column] != 0) {
          const int64_t start = int64_t{patch.y} + post.top;
          const int64_t end = start + post.length;
          if (start < 0 && end > 0 && height > 0) mark(CheckKind::post_shift, x);
          const auto written_from = static_cast<int>(std::clamp<int64_t>(start, 0, rows));
          const auto written_to = static_cast<int>(std::clamp<int64_t>(end, 0, rows));
          set_rows(rows_written[column], written_from, written_to);
        }
      }
    }
  }
  for (size_t x = 0; x < columns; ++x) {
    if (composite[x] != 0 && !all_rows(rows_written[x], rows))
      mark(CheckKind::see_through, static_cast<int>(x));
  }
  int power = 1;
  while (power * 2 <= width) power *= 2;
  for (int x = power; x < width; ++x) mark(CheckKind::width_wrap, x);

  checks.composite_bytes = composite_columns * height;
  if (!checks.missing_patches.empty()) checks.kinds.push_back({CheckKind::missing_patch, {}});
  if (!checks.bad_patch_numbers.empty()) checks.kinds.push_back({CheckKind::bad_patch_index, {}});
  if (height > 0 && checks.composite_bytes > kCompositeBytes)
    checks.kinds.push_back({CheckKind::over_64k, {}});
  for (size_t k = 0; k < kCheckKinds; ++k) {
    if (has_columns(static_cast<CheckKind>(k)) && !marks[k].empty()) {
      checks.kinds.push_back({static_cast<CheckKind>(k), ranges_of(marks[k])});
    }
  }
  if (height < kWallRows) checks.kinds.push_back({CheckKind::under_128, {}});
  if (height > kWallRows) checks.kinds.push_back({CheckKind::taller_than_128, {}});
  return checks;
}

}  // namespace keldrave
