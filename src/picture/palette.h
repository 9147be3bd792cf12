// The 256 colours that the bytes of a patch's picture index: the first
// palette of the WAD's PLAYPAL lump, or, for a WAD without one, a grey ramp.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace keldrave {

struct Palette {
  static constexpr size_t kColours = 256;
  // Red, green and blue of each colour, as PLAYPAL stores its first palette.
  static constexpr size_t kBytes = 3 * kColours;
  std::array<uint8_t, kBytes> rgb{};

  static Palette from(std::span<const uint8_t, kBytes> playpal) {
    Palette palette;
    std::copy(playpal.begin(), playpal.end(), palette.rgb.begin());
    return palette;
  }
  // Colour i is grey of level i: 0 black, 255 white.
  static Palette grey_ramp() {
    Palette palette;
    for (size_t i = 0; i < kBytes; ++i) palette.rgb[i] = static_cast<uint8_t>(i / 3);
    return palette;
  }
};

}  // namespace keldrave
