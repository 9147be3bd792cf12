// The textures a map's sides name, as the game finds them when the level
// loads (P_LoadSideDefs): each distinct upper, middle and lower once, with
// the game's number of each field's texture, and which of them each side
// names. A map of ten thousand sides names a few hundred such threes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace keldrave {

struct SideTextures {
  // What a field holds where it is not a texture's number.
  static constexpr int32_t kMissing = -1;    // the game has no texture of the name: the level stops
  static constexpr int32_t kNoTexture = -2;  // a name beginning with '-' (or under Boom, a colormap's)

  enum Field : uint8_t { kUpper, kMiddle, kLower };
  using Fields = std::array<int32_t, 3>;  // by Field

  std::vector<Fields> distinct;
  std::vector<uint32_t> of_side;  // by side number, the place in distinct

  const Fields& of(size_t side) const { return distinct[of_side[side]]; }
};

}  // namespace keldrave
