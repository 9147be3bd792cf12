#include "patches/patch_record.h"

#include "io/little_endian.h"

namespace keldrave {

PatchRecord PatchRecord::decode(std::span<const uint8_t, kBytes> bytes) {
  return {load_le32(bytes.subspan<kOffsetAt, 4>()), load_le32(bytes.subspan<kSizeAt, 4>())};
}

std::array<uint8_t, PatchRecord::kBytes> PatchRecord::encode() const {
  std::array<uint8_t, kBytes> bytes{};
  store_le32(std::span(bytes).subspan<kOffsetAt, 4>(), offset);
  store_le32(std::span(bytes).subspan<kSizeAt, 4>(), size);
  return bytes;
}

PatchRecord read_patch_record(RecordFile& file) {
  std::array<uint8_t, PatchRecord::kBytes> bytes{};
  file.read(bytes).left_pending();
  return PatchRecord::decode(bytes);
}

}  // namespace keldrave
