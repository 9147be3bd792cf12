// An image as a PNG file, written chunk by chunk here: 8-bit paletted, with
// the 256 colours of the palette in their order, so that each pixel keeps
// its palette index. Where the image has transparent pixels, the last
// palette index that its opaque pixels do not use, 255 in nearly every
// image, is made transparent (tRNS) and those pixels take it; an image that uses all 256 indices and has
// transparent pixels has no index left for them, and is written as 8-bit red, green, blue and alpha instead
// (a transparent pixel all 0). The pixel data is deflated by zlib where the build has it, and by stb's
// stb_image_write (Debian's libstb-dev, one header, so that every build has it without linking anything)
// where it does not.
//
// Every file names its writer in a tEXt chunk right after IHDR:
// `Software` = `keldrave VERSION`, so that its first bytes tell a PNG that
// keldrave wrote.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "io/file.h"
#include "picture/composition.h"
#include "picture/palette.h"

namespace keldrave {

// An image of 8-bit red, green, blue and alpha, row by row from the top.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  friend bool operator==(const Image&, const Image&) = default;
};

// The image in the palette's colours.
Image coloured(const IndexedImage& image, const Palette& palette);

// Whether the image has transparent pixels and uses all 256 indices, so
// that png_of() writes it as red, green, blue and alpha.
bool needs_rgba(const IndexedImage& image);

// The PNG file's bytes; empty when the encoder could not allocate its memory.
std::vector<uint8_t> png_of(const IndexedImage& image, const Palette& palette);

// The colour that a PNG file gives its transparent index, one that the
// game's palettes lack: an importer that ignores tRNS shows the holes in it,
// not in a colour of the texture.
inline constexpr std::array<uint8_t, 3> kTransparentColour = {0, 255, 255};

// The bytes of a texture's PNG file from png_of()'s bytes for the page: the
// same, with the transparent index's palette colour kTransparentColour.
std::vector<uint8_t> png_file_of(std::span<const uint8_t> png);

// How many first bytes of a file is_keldrave_png() looks at: the signature,
// IHDR, and the start of the tEXt chunk after it up to "keldrave ".
inline constexpr size_t kKeldravePngMarkBytes = 59;

// Whether these first bytes of a file (kKeldravePngMarkBytes or more) are
// those of a PNG that keldrave wrote: the PNG signature, an IHDR chunk, and
// right after it a tEXt chunk `Software` whose text starts with "keldrave ".
bool is_keldrave_png(std::span<const uint8_t> first_bytes);

// How many first bytes of a file png_mark() looks at: enough for the whole
// tEXt chunk of keldrave's mark.
inline constexpr size_t kPngMarkBytes = 128;
// What these first bytes say of the file: a PNG file of keldrave, whole or a
// part of one (its text says "partial" until the file is whole), or none of
// its.
Mark png_mark(std::span<const uint8_t> first_bytes);

// A PNG file of png_of() is written as a part first: its bytes up to the end
// of its tEXt chunk, with the text and CRC of a part's mark, then the rest;
// last, the bytes of the whole file's mark go over the part's, from
// kPngWholeMarkAt to the end of that chunk.
std::vector<uint8_t> png_start_as_partial(std::span<const uint8_t> png);
inline constexpr size_t kPngWholeMarkAt = kKeldravePngMarkBytes + std::string_view(KELDRAVE_VERSION).size();

}  // namespace keldrave
