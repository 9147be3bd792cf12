// A wall texture drawn from its definition and the pictures of its patches,
// as the game composes it: the patches in definition order, each with its
// top left corner at its x and y origin (negative allowed), column by column
// and post by post, so that a pixel of the texture is that of the last post
// that covers it, and transparent where none does. Everything is clipped to
// the texture, and each pixel of a post stays at its own row: the game's
// renderer shifts a post that starts above the top edge down to row 0, a
// fault of its own that is not copied here.
//
// A picture is an 8-byte header (width, height, left and top offset, signed
// 16 bits each; the composition uses the width only), a table of one 32-bit
// offset per column, and at each column's offset its posts: the row it
// starts at, its length, a byte of padding, its pixels (palette indices) and
// another byte of padding; a row of 255 ends the column.
//
// Nothing is read outside the bytes a picture is given. What is wrong is
// told in marks, and drawn as far as the data holds.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gallery/palette.h"

namespace keldrave {

// Textures wider or higher than this, or less than 1 pixel, are not drawn.
inline constexpr int kMaxTextureSide = 4096;

// An image of 8-bit red, green, blue and alpha, row by row from the top.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  friend bool operator==(const Image&, const Image&) = default;
};

// How much drawing a page may still do, so that no WAD, however it is made,
// keeps the page from ending soon. Each post walked and each pixel copied
// costs a unit, and each pixel of a texture's image kPixelUnits (encoding
// it costs most).
class WorkBudget {
 public:
  static constexpr uint64_t kPixelUnits = 16;

  explicit WorkBudget(uint64_t units) : left_(units) {}
  // Takes the units, or, when fewer are left, takes none and is exhausted.
  bool spend(uint64_t units) {
    if (exhausted_ || units > left_) {
      exhausted_ = true;
      return false;
    }
    left_ -= units;
    return true;
  }
  bool exhausted() const { return exhausted_; }

 private:
  uint64_t left_;
  bool exhausted_ = false;
};

// A patch of a texture's definition: where its picture's top left corner
// goes, and its number in PNAMES.
struct PatchPlacement {
  int x = 0;
  int y = 0;
  uint16_t patch = 0;
};

// What the composition needs of a texture's definition.
struct TextureLayout {
  int width = 0;  // the definition's signed 16 bits
  int height = 0;
  std::vector<PatchPlacement> patches;
};

// A patch's picture as the index finds it.
struct PatchPicture {
  std::string name;               // its PNAMES name, as the page shows it
  std::span<const uint8_t> lump;  // the bytes of its lump that could be read
  std::string problem;            // what is wrong with the lump itself; empty when nothing
};

// The pictures of the patches, by their number in PNAMES.
class PatchSource {
 public:
  virtual ~PatchSource() = default;
  // What it gives stays valid until the next call.
  virtual const PatchPicture& picture(uint16_t patch) = 0;
};

struct Composed {
  std::optional<Image> image;      // none when the texture is not drawn
  std::vector<std::string> marks;  // what went wrong, one sentence each
};

// At most this many marks, and one more that says there are more.
inline constexpr size_t kMaxMarks = 8;

Composed compose(const TextureLayout& layout, PatchSource& patches, const Palette& palette,
                 WorkBudget& budget);

}  // namespace keldrave
