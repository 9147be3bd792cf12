#include "textures/wall_record.h"

#include <cstring>

#include "wad/little_endian.h"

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

WallRecord wall_record(const uint8_t* definition, int32_t POS) {
  WallRecord record{};
  std::memcpy(record.data(), definition, 8);
  store_le32(&record[8], POS);
  record[12] = definition[12];  // width
  record[13] = definition[14];  // height
  record[14] = definition[20];  // patch count
  uint16_t first_patch = load_le16(&definition[26]);
  record[15] = in_marked_set(first_patch) && record[14] == 1 ? 1 : 0;
  return record;
}

}  // namespace keldrave
