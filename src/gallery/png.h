// An image as a PNG file: 8-bit red, green, blue and alpha, encoded by stb's
// stb_image_write (Debian's libstb-dev), a small, widely used library that
// comes as one header, so every build of keldrave has it without linking
// anything.
#pragma once

#include <cstdint>
#include <vector>

#include "gallery/composition.h"

namespace keldrave {

// The PNG file's bytes; empty when the encoder could not allocate its memory.
std::vector<uint8_t> png_of(const Image& image);

}  // namespace keldrave
