// A texture's definition in a TEXTURE1 or TEXTURE2 lump: 22 fixed bytes,
// then 10 bytes per patch.
//
//   bytes 0..7    the texture's name
//   bytes 8..11   the masked flag (unused by the game)
//   bytes 12..13  width, signed 16 bits (little-endian, as every number here)
//   bytes 14..15  height
//   bytes 16..19  the column directory (unused)
//   bytes 20..21  the patch count
//   per patch:    x and y origin (signed 16 bits each), the patch's number
//                 in PNAMES, the step direction and the colour map (unused)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "wad/lump_name.h"

namespace keldrave {

struct TexturePatch {
  static constexpr size_t kBytes = 10;
  static constexpr size_t kXAt = 0;
  static constexpr size_t kYAt = 2;
  static constexpr size_t kPatchAt = 4;
  static constexpr size_t kStepDirAt = 6;
  static constexpr size_t kColourMapAt = 8;

  int16_t x = 0;
  int16_t y = 0;
  uint16_t patch = 0;  // its number in PNAMES
  uint16_t step_dir = 1;
  uint16_t colour_map = 0;

  static TexturePatch decode(std::span<const uint8_t, kBytes> bytes);
  std::array<uint8_t, kBytes> encode() const;

  friend bool operator==(const TexturePatch&, const TexturePatch&) = default;
};

struct TextureDefinition {
  static constexpr size_t kNameAt = 0;
  static constexpr size_t kMaskedAt = 8;
  static constexpr size_t kWidthAt = 12;
  static constexpr size_t kHeightAt = 14;
  static constexpr size_t kColumnDirectoryAt = 16;
  static constexpr size_t kPatchCountAt = 20;
  // The fixed part: a definition with fewer bytes in the file cannot be read.
  static constexpr size_t kFixedBytes = 22;
  // Where patch i's entry starts.
  static constexpr size_t patch_at(size_t i) { return kFixedBytes + i * TexturePatch::kBytes; }

  LumpName name;
  int32_t masked = 0;
  int16_t width = 0;
  int16_t height = 0;
  int32_t column_directory = 0;
  int16_t patch_count = 0;  // as stored: negative, or more than the bytes hold, in a damaged one
  std::vector<TexturePatch> patches;

  // The fixed part alone, from its bytes; no patches.
  static TextureDefinition decode_fixed(std::span<const uint8_t, kFixedBytes> bytes);
  // From the bytes of a definition: the fixed part, which must be whole, and
  // as many of the patch count's entries as the bytes hold whole.
  static TextureDefinition decode(std::span<const uint8_t> bytes);
  // The fixed part and every patch, with patch_count as it is.
  std::vector<uint8_t> encode() const;
  // The number of patch entries the count asks for: none when negative.
  size_t patches_wanted() const { return patch_count > 0 ? static_cast<size_t>(patch_count) : 0; }

  friend bool operator==(const TextureDefinition&, const TextureDefinition&) = default;
};

}  // namespace keldrave
