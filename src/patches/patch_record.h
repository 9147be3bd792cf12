// The record of "PATCINDX.DAT", one per name of the "PNAMES" lump, in its
// order:
//
//   bytes 0..3   file offset of the patch's lump (little-endian)
//   bytes 4..7   its size in bytes
//
// Offset 0 and size 0: the WAD has no lump of the name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "io/record_file.h"

namespace keldrave {

struct PatchRecord {
  static constexpr size_t kBytes = 8;
  static constexpr size_t kOffsetAt = 0;
  static constexpr size_t kSizeAt = 4;

  int32_t offset = 0;
  int32_t size = 0;

  static PatchRecord decode(std::span<const uint8_t, kBytes> bytes);
  std::array<uint8_t, kBytes> encode() const;

  friend bool operator==(const PatchRecord&, const PatchRecord&) = default;
};

static_assert(PatchRecord::kBytes == 2 * kRecordBytes, "a patch record is two records of its file");

// Reads the next record's 8 bytes. A failure stays pending; the bytes not
// read are zero.
PatchRecord read_patch_record(RecordFile& file);

}  // namespace keldrave
