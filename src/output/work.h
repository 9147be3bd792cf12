// How much work the page, the PNG files and the listing may do, in the
// units of io/work_limit.h, so that each of them ends in a time of the
// order of reading the WAD, however the WAD is made.
#pragma once

#include <algorithm>
#include <cstdint>

namespace keldrave {

// How much work a page does at most, in WorkBudget units: kPageUnitsPerByte
// for each byte of the WAD (and of the IWAD), and at least kPageWorkFloor
// (about 16 million pixels of images), so that the page of any WAD ends in
// a time of the order of reading it, however the WAD is made. Each texture
// listed costs kListingUnits of it, and each byte written of the page and of
// the PNG files kWrittenByteUnits: what they write is bounded by it.
inline constexpr uint64_t kPageUnitsPerByte = 128;
inline constexpr uint64_t kPageWorkFloor = uint64_t{1} << 28;
inline constexpr uint64_t kListingUnits = 4096;

// The work a page of a WAD of this many bytes may do.
constexpr uint64_t page_work(int64_t wad_bytes) {
  const uint64_t bytes = wad_bytes > 0 ? static_cast<uint64_t>(wad_bytes) : 0;
  return std::max(kPageWorkFloor, kPageUnitsPerByte * bytes);
}

}  // namespace keldrave
