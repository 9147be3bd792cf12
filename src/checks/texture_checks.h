// What the game of 1994 does with one wall texture, by its own rules: which
// kinds of fault apply, and on which columns.
//
// The game counts, per column, the patches that cover it (a patch covers the
// columns from its x origin for its picture's width, as its header gives it,
// clipped to the texture), in a byte that wraps at 256. It sets columns up
// from the left and stops at the first column whose count is 0 (a hole). A
// column before the first hole with a count of 2 or more is composite: the
// game builds it in memory from every patch that covers it. Every other
// covered column is drawn straight from one patch, the last that covers it,
// from its first post's pixels, whatever the post's start and the patch's y
// origin.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "io/work_limit.h"
#include "wad/lump_name.h"
#include "wad/texture_definition.h"

namespace keldrave {

// The kinds, in the order they are always given.
enum class CheckKind : uint8_t {
  missing_patch,        // a patch whose name has no lump: the game stops
  bad_patch_index,      // a patch number outside PNAMES: undefined
  bad_directory,        // a definition's offset past its texture lump: the game stops
  over_64k,             // composite columns over 65,536 bytes: the game stops
  hole,                 // columns no patch covers (or 256 do)
  medusa,               // composite columns: garbage as a two-sided line's middle texture
  see_through,          // columns that show garbage on a one-sided wall
  y_origin_ignored,     // one-patch columns of a patch whose y origin is not 0
  post_shift,           // composite columns with a post that starts above the top edge
  tall_patch,           // columns of a patch column whose posts do not start lower and lower
  column_offset_wraps,  // one-patch columns whose data starts too far into the lump for 16 bits
  lump_number_wraps,    // one-patch columns of a lump numbered 32,768 or later
  width_wrap,           // columns past the largest power of two of the width
  under_128,            // a height under 128
  taller_than_128,      // a height over 128
  shadowed,             // an earlier texture of the same name
  never_drawn,          // the first texture of TEXTURE1
  patch_differs,        // the index's lump of a patch is not the game's
};
inline constexpr size_t kCheckKinds = 18;

// The kind's own name: "missing-patch", "see-through", ...
std::string_view kind_name(CheckKind kind);
// The kind of a name, or none.
std::optional<CheckKind> kind_named(std::string_view name);
// Whether the game stops, or does what is undefined, on a texture of the kind.
bool stops_game(CheckKind kind);
// Whether the kind carries column ranges.
bool has_columns(CheckKind kind);
// What the kind means, one line for a person: "a patch's name has no lump:
// the game stops as it starts".
std::string_view kind_meaning(CheckKind kind);

// Columns first to last, both included.
struct ColumnRange {
  int first = 0;
  int last = 0;
  friend bool operator==(const ColumnRange&, const ColumnRange&) = default;
};

struct KindFound {
  CheckKind kind{};
  std::vector<ColumnRange> columns;  // empty for the kinds that carry none
  friend bool operator==(const KindFound&, const KindFound&) = default;
};

struct TextureChecks {
  std::vector<KindFound> kinds;  // in CheckKind order, each at most once
  // For the words of the kinds that stop the game.
  std::vector<LumpName> missing_patches;  // PNAMES names without a lump, each once, in patch order
  std::vector<int> bad_patch_numbers;     // patch numbers outside PNAMES, each once, in patch order
  int64_t composite_bytes = 0;            // composite columns times the height
  bool cut = false;                       // the work ran out: the columns are not all checked

  bool clean() const { return kinds.empty(); }
  const KindFound* find(CheckKind kind) const;
  bool has(CheckKind kind) const { return find(kind) != nullptr; }
  // Adds a kind that carries no columns, in its place.
  void add(CheckKind kind);
};

// The lump the game takes for one patch of a definition.
struct PatchLump {
  enum class State : uint8_t { found, missing, bad_index };
  State state = State::missing;
  LumpName name;                   // its PNAMES name (found, missing)
  std::span<const uint8_t> bytes;  // found: the lump's bytes, as far as they were read
  int64_t number = 0;              // found: its number in the game's directory
  size_t file = 0;                 // found: which WAD of the game's directory holds it
  int32_t offset = 0;              // found: its directory entry's offset and size
  int32_t size = 0;
};

// The lumps of a definition's patches, by their place in the definition;
// what one call gives stays valid until the next.
class PatchLumps {
 public:
  virtual ~PatchLumps() = default;
  virtual const PatchLump& lump(size_t patch) = 0;
};

// The same, from a list held whole.
class PatchLumpList : public PatchLumps {
 public:
  explicit PatchLumpList(std::vector<PatchLump> lumps) : lumps_(std::move(lumps)) {}
  const PatchLump& lump(size_t patch) override { return lumps_.at(patch); }

 private:
  std::vector<PatchLump> lumps_;
};

// How much work the checks may still do: 16 units per column of a texture,
// a unit per patch column walked and per post, and what their caller counts
// besides (bytes read).
using CheckWork = WorkLimit;

// The kinds of one texture that its definition and its patches' lumps
// decide: every kind but bad-directory, shadowed, never-drawn and
// patch-differs, which need the whole game. The lumps are asked for in
// definition order, twice over.
TextureChecks check_texture(const TextureDefinition& definition, PatchLumps& lumps, CheckWork& work);

}  // namespace keldrave
