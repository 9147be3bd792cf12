// An image as a PNG file: its palette indices given their colours, 8-bit
// red, green, blue and alpha (a transparent pixel is all 0), encoded by stb's
// stb_image_write (Debian's libstb-dev), a small, widely used library that
// comes as one header, so every build of keldrave has it without linking
// anything.
#pragma once

#include <cstdint>
#include <vector>

#include "gallery/composition.h"
#include "gallery/palette.h"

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

// The PNG file's bytes; empty when the encoder could not allocate its memory.
std::vector<uint8_t> png_of(const IndexedImage& image, const Palette& palette);

}  // namespace keldrave
