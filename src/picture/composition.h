// A wall texture drawn from its definition and the pictures of its patches,
// as the game composes it: the patches in definition order, each with its
// top left corner at its x and y origin (negative allowed), column by column
// and post by post, so that a pixel of the texture is that of the last post
// that covers it, and transparent where none does. Everything is clipped to
// the texture, and each pixel of a post stays at its own row: the game's
// renderer shifts a post that starts above the top edge down to row 0, a
// fault of its own that is not copied here.
//
// The picture's format is wad/patch_picture.h; of its header, the
// composition uses the width only. The texture is composed in palette
// indices: colours are given to them only where an image is encoded
// (picture/png.h).
//
// Nothing is read outside the bytes a picture is given. What is wrong is
// told in marks, and drawn as far as the data holds.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "io/work_limit.h"
#include "wad/texture_definition.h"

namespace keldrave {

// Textures wider or higher than this, or less than 1 pixel, are not drawn.
inline constexpr int kMaxTextureSide = 4096;

// An image of palette indices, row by row from the top; a pixel that no
// post covers is transparent.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> indices;  // 0 where transparent
  std::vector<uint8_t> opaque;   // 1 where a post covers the pixel, else 0

  IndexedImage() = default;
  IndexedImage(int w, int h)
      : width(w),
        height(h),
        indices(static_cast<size_t>(w) * static_cast<size_t>(h), 0),
        opaque(static_cast<size_t>(w) * static_cast<size_t>(h), 0) {}

  friend bool operator==(const IndexedImage&, const IndexedImage&) = default;
};

// How much work a page may still do, so that no WAD, however it is made,
// keeps the page from ending soon, in the units of io/work_limit.h. Each
// post walked (a column that starts outside its lump: the column) and each
// pixel copied costs a unit, each pixel of a texture's image kPixelUnits
// (encoding it costs most), each patch of a definition kPatchEntryUnits, and
// each byte read of the WAD kReadByteUnits (a patch lump's again
// kReadAgainByteUnits), taken before the read.
class WorkBudget : public WorkLimit {
 public:
  static constexpr uint64_t kPixelUnits = 16;
  static constexpr uint64_t kReadByteUnits = keldrave::kReadByteUnits;

  using WorkLimit::WorkLimit;
};

// A patch's picture as the index finds it.
struct PatchPicture {
  std::string name;               // its PNAMES name, as the page shows it
  std::span<const uint8_t> lump;  // the bytes of its lump that could be read
  std::string problem;            // what is wrong with the lump itself; empty when nothing
  bool out_of_work = false;       // its lump would cost more work than is left: not read
};

// The pictures of the patches, by their number in PNAMES.
class PatchSource {
 public:
  virtual ~PatchSource() = default;
  // What it gives stays valid until the next call.
  virtual const PatchPicture& picture(uint16_t patch) = 0;
};

struct Composed {
  std::optional<IndexedImage> image;  // none when the texture is not drawn
  std::vector<std::string> marks;     // what went wrong, one sentence each
};

// The mark of a texture that the page's work does not reach.
inline constexpr const char* kOutOfWorkMark = "not drawn: the page has reached its limit of drawing work";

// At most this many marks, and one more that says there are more.
inline constexpr size_t kMaxMarks = 8;

// The texture of the definition's width, height and patches, each at its x
// and y origin.
Composed compose(const TextureDefinition& definition, PatchSource& patches, WorkBudget& budget);

}  // namespace keldrave
