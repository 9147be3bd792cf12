/*
 * Converts texture definitions and their patch entries between fields and little-endian bytes,
 * each at the offset its constant names. Decoding reads the fixed part first, because the patch
 * count in it, together with the bytes at hand, decides how many patch entries follow. Encoding
 * takes the number of entries from the patches themselves and stores the count as it stands, so a
 * definition whose count disagrees with its patches keeps that count.
 */
#include "wad/texture_definition.h"

#include <algorithm>

#include "io/little_endian.h"

namespace keldrave {
TexturePatch TexturePatch::decode(std::span<const uint8_t, kBytes> bytes) {
  return {load_le16s(bytes.subspan<kXAt, 2>()), load_le16s(bytes.subspan<kYAt, 2>()),
          load_le16(bytes.subspan<kPatchAt, 2>()), load_le16(bytes.subspan<kStepDirAt, 2>()),
          load_le16(bytes.subspan<kColourMapAt, 2>())};
}

std::array<uint8_t, TexturePatch::kBytes> TexturePatch::encode() const {
  std::array<uint8_t, kBytes> bytes{};
  std::span<uint8_t, kBytes> out(bytes);
  // The cast keeps the bits of a negative origin: -5 becomes 0xFFFB, stored as FB FF, and
  // load_le16s gives -5 back.
  store_le16(out.subspan<kXAt, 2>(), static_cast<uint16_t>(x));
  store_le16(out.subspan<kYAt, 2>(), static_cast<uint16_t>(y));
  store_le16(out.subspan<kPatchAt, 2>(), patch);
  store_le16(out.subspan<kStepDirAt, 2>(), step_dir);
  store_le16(out.subspan<kColourMapAt, 2>(), colour_map);
  return bytes;
}

TextureDefinition TextureDefinition::decode_fixed(std::span<const uint8_t, kFixedBytes> bytes) {
  TextureDefinition definition;
  definition.name = LumpName::from(bytes.subspan<kNameAt, LumpName::kBytes>());
  definition.masked = load_le32(bytes.subspan<kMaskedAt, 4>());
  definition.width = load_le16s(bytes.subspan<kWidthAt, 2>());
  definition.height = load_le16s(bytes.subspan<kHeightAt, 2>());
  definition.column_directory = load_le32(bytes.subspan<kColumnDirectoryAt, 4>());
  definition.patch_count = load_le16s(bytes.subspan<kPatchCountAt, 2>());
  return definition;
}

// The caller must pass at least kFixedBytes bytes: first() requires them, and the unsigned
// subtraction below would wrap with fewer.
TextureDefinition TextureDefinition::decode(std::span<const uint8_t> bytes) {
  TextureDefinition definition = decode_fixed(bytes.first<kFixedBytes>());
  const size_t whole = (bytes.size() - kFixedBytes) / TexturePatch::kBytes;
  // With a count of 2 and 41 bytes, (41 - 22) / 10 leaves one whole entry, so one patch is decoded
  // and the 9 bytes after it are ignored. The stored patch_count stays 2.
  const size_t count = std::min(definition.patches_wanted(), whole);
  definition.patches.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    definition.patches.push_back(
        TexturePatch::decode(bytes.subspan(patch_at(i)).first<TexturePatch::kBytes>()));
  }
  return definition;
}

std::vector<uint8_t> TextureDefinition::encode() const {
  // Sized by the patches present, not by patch_count: two patches make 22 + 2 * 10 = 42 bytes.
  std::vector<uint8_t> bytes(patch_at(patches.size()), 0);
  std::span<uint8_t> out(bytes);
  std::copy(name.bytes.begin(), name.bytes.end(), bytes.begin() + kNameAt);
  store_le32(out.subspan<kMaskedAt, 4>(), masked);
  store_le16(out.subspan<kWidthAt, 2>(), static_cast<uint16_t>(width));
  store_le16(out.subspan<kHeightAt, 2>(), static_cast<uint16_t>(height));
  store_le32(out.subspan<kColumnDirectoryAt, 4>(), column_directory);
  store_le16(out.subspan<kPatchCountAt, 2>(), static_cast<uint16_t>(patch_count));
  for (size_t i = 0; i < patches.size(); ++i) {
    const std::array<uint8_t, TexturePatch::kBytes> patch = patches[i].encode();
    std::copy(patch.begin(), patch.end(), bytes.begin() + static_cast<std::ptrdiff_t>(patch_at(i)));
  }
  return bytes;
}

}  // namespace keldrave
