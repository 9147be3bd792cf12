// The wall record: 16 bytes per texture, the record of the list files and of
// "WALLLIST.DAT".
//
//   bytes 0..7    the texture's name, as stored
//   bytes 8..11   file offset of its definition in the WAD (little-endian)
//   byte  12      width, low byte
//   byte  13      height, low byte
//   byte  14      patch count, low byte
//   byte  15      1 for a one-patch texture of a marked patch number, else 0
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace keldrave {

using WallRecord = std::array<uint8_t, 16>;

// Of each texture definition the first 28 bytes are read: name, masked flag,
// width, height, column directory, patch count and the first patch.
inline constexpr size_t kDefinitionBytes = 28;
// Name to patch count: a definition with fewer bytes in the file is unreadable.
inline constexpr size_t kDefinitionFixedBytes = 22;

// Whether a patch number is one of 5, 6, 11..15, 177, 178, 255 and 256.
bool in_marked_set(uint16_t patch);

// The wall record of a texture from the first 28 bytes of its definition,
// which lies at file offset POS.
WallRecord wall_record(const uint8_t* definition, int32_t POS);

}  // namespace keldrave
