#include "textures/wall_record.h"

#include "io/little_endian.h"

namespace keldrave {

bool in_marked_set(uint16_t patch) {
  if (patch == 256) return true;
  if (patch > 0xFF) return false;
  switch (patch) {
    case 5: case 6: case 11: case 12: case 13: case 14: case 15: case 177: case 178: case 255:
      return true;
    default:
      return false;
  }
}

WallRecord WallRecord::from_definition(std::span<const uint8_t, TextureDefinition::kBytes> definition,
                                       int32_t definition_offset) {
  using D = TextureDefinition;
  WallRecord record;
  record.name = LumpName::from(definition.subspan<D::kNameAt, LumpName::kBytes>());
  record.definition_offset = definition_offset;
  record.width = definition[D::kWidthAt];
  record.height = definition[D::kHeightAt];
  record.patch_count = definition[D::kPatchCountAt];
  uint16_t first_patch = load_le16(definition.subspan<D::kFirstPatchAt, 2>());
  record.mark = in_marked_set(first_patch) && record.patch_count == 1 ? 1 : 0;
  return record;
}

WallRecord WallRecord::decode(std::span<const uint8_t, kBytes> bytes) {
  return {LumpName::from(bytes.first<LumpName::kBytes>()), load_le32(bytes.subspan<8, 4>()),
          bytes[12], bytes[13], bytes[14], bytes[15]};
}

std::array<uint8_t, WallRecord::kBytes> WallRecord::encode() const {
  std::array<uint8_t, kBytes> bytes{};
  std::copy(name.bytes.begin(), name.bytes.end(), bytes.begin());
  store_le32(std::span(bytes).subspan<8, 4>(), definition_offset);
  bytes[12] = width;
  bytes[13] = height;
  bytes[14] = patch_count;
  bytes[15] = mark;
  return bytes;
}

void write_wall_record(RecordFile& file, const WallRecord& record) {
  std::array<uint8_t, WallRecord::kBytes> bytes = record.encode();
  for (size_t at = 0; at < bytes.size(); at += kRecordBytes) {
    file.write_record(load_le32(std::span(bytes).subspan(at).first<kRecordBytes>()));
  }
}

WallRecord read_wall_record(RecordFile& file) {
  std::array<uint8_t, WallRecord::kBytes> bytes{};
  for (size_t at = 0; at < bytes.size(); at += kRecordBytes) {
    store_le32(std::span(bytes).subspan(at).first<kRecordBytes>(), file.read_record());
  }
  return WallRecord::decode(bytes);
}

}  // namespace keldrave
