// A PNG file as another tool reads it, for the tests: decoded by stb's
// stb_image, from the same libstb-dev as the encoder.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "picture/png.h"

namespace keldrave {

// The image in 8-bit red, green, blue and alpha, a transparent pixel all 0;
// none when it is no PNG.
std::optional<Image> decoded_png(std::span<const uint8_t> png);

// The same, but a transparent pixel of a paletted file keeps the colour of
// its palette index, as the file stores it.
std::optional<Image> decoded_png_as_stored(std::span<const uint8_t> png);

// The first bytes of a PNG file that keldrave wrote, as far as its text
// "Software" (its header, then that chunk, of this version).
std::string keldrave_png_start();

}  // namespace keldrave
