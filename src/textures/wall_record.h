// The wall record: 16 bytes per texture, the record of the list files and of
// "WALLLIST.DAT", made from the start of the texture's definition.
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
#include <span>

#include "io/record_file.h"
#include "wad/lump_name.h"
#include "wad/texture_definition.h"

namespace keldrave {

struct WallRecord {
  static constexpr size_t kBytes = 16;
  static constexpr size_t kNameAt = 0;
  static constexpr size_t kOffsetAt = 8;
  static constexpr size_t kWidthAt = 12;
  static constexpr size_t kHeightAt = 13;
  static constexpr size_t kPatchCountAt = 14;
  static constexpr size_t kMarkAt = 15;

  LumpName name;
  int32_t definition_offset = 0;
  uint8_t width = 0;  // low bytes
  uint8_t height = 0;
  uint8_t patch_count = 0;
  uint8_t mark = 0;

  // What is read of each definition: its fixed part, which must be whole,
  // and up to its first patch's number, which reads as zero when the file
  // ends before it.
  static constexpr size_t kFirstPatchNumberAt = TextureDefinition::patch_at(0) + TexturePatch::kPatchAt;
  static constexpr size_t kDefinitionBytes = kFirstPatchNumberAt + 2;

  // From the first bytes of a definition at file offset definition_offset.
  static WallRecord from_definition(std::span<const uint8_t, kDefinitionBytes> definition,
                                    int32_t definition_offset);
  static WallRecord decode(std::span<const uint8_t, kBytes> bytes);
  std::array<uint8_t, kBytes> encode() const;

  friend bool operator==(const WallRecord&, const WallRecord&) = default;
};

static_assert(WallRecord::kBytes % kRecordBytes == 0, "a wall record is whole records of its file");

// Whether a patch number is one of 5, 6, 11..15, 177, 178, 255 and 256.
bool in_marked_set(uint16_t patch);

// Appends the record's 16 bytes: four of the file's 4-byte records.
MayFail write_wall_record(RecordFile& file, const WallRecord& record);
// Reads the next record's 16 bytes. A failure stays pending; the bytes not
// read are zero.
WallRecord read_wall_record(RecordFile& file);

}  // namespace keldrave
