#include "textures/wall_record.h"

#include "io/little_endian.h"

namespace keldrave {

bool in_marked_set(uint16_t patch) {
  return patch == 5 || patch == 6 || (patch >= 11 && patch <= 15) || patch == 177 || patch == 178 ||
         patch == 255 || patch == 256;
}

WallRecord WallRecord::from_definition(std::span<const uint8_t, kDefinitionBytes> definition,
                                       int32_t definition_offset) {
  const TextureDefinition fixed =
      TextureDefinition::decode_fixed(definition.first<TextureDefinition::kFixedBytes>());
  WallRecord record;
  record.name = fixed.name;
  record.definition_offset = definition_offset;
  record.width = static_cast<uint8_t>(fixed.width);
  record.height = static_cast<uint8_t>(fixed.height);
  record.patch_count = static_cast<uint8_t>(fixed.patch_count);
  uint16_t first_patch = load_le16(definition.subspan<kFirstPatchNumberAt, 2>());
  record.mark = in_marked_set(first_patch) && record.patch_count == 1 ? 1 : 0;
  return record;
}

WallRecord WallRecord::decode(std::span<const uint8_t, kBytes> bytes) {
  return {LumpName::from(bytes.subspan<kNameAt, LumpName::kBytes>()),
          load_le32(bytes.subspan<kOffsetAt, 4>()),
          bytes[kWidthAt],
          bytes[kHeightAt],
          bytes[kPatchCountAt],
          bytes[kMarkAt]};
}

std::array<uint8_t, WallRecord::kBytes> WallRecord::encode() const {
  std::array<uint8_t, kBytes> bytes{};
  std::copy(name.bytes.begin(), name.bytes.end(), bytes.begin() + kNameAt);
  store_le32(std::span(bytes).subspan<kOffsetAt, 4>(), definition_offset);
  bytes[kWidthAt] = width;
  bytes[kHeightAt] = height;
  bytes[kPatchCountAt] = patch_count;
  bytes[kMarkAt] = mark;
  return bytes;
}

MayFail write_wall_record(RecordFile& file, const WallRecord& record) { return file.write(record.encode()); }

WallRecord read_wall_record(RecordFile& file) {
  std::array<uint8_t, WallRecord::kBytes> bytes{};
  file.read(bytes).left_pending();
  return WallRecord::decode(bytes);
}

}  // namespace keldrave
