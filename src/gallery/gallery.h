// The gallery page of a complete run: every wall texture of WALLLIST.DAT, in
// its order, composed from its definition at the record's offset in the WAD
// and from each patch's lump at the offset and size of PATCINDX.DAT, as an
// editor reading the index would, in the colours of the WAD's first palette
// (gallery/composition.h, gallery/page.h). It reads the two index files
// back through the file system and never writes them.
//
// Its failures are runtime errors at places of their own; the index files
// are complete by then.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gallery/page.h"
#include "io/runtime.h"
#include "wad/iwad.h"

namespace keldrave {

// The places of this part, with their names, for the list of every place.
std::span<const NamedPlace> gallery_places();

struct GalleryFiles {
  std::string wad;
  std::string wall_list;
  std::string patch_index;
  std::string page;
  // The IWAD the WAD is played with, open, and what the index found in it;
  // none when there is none (gallery/iwad_patches.h).
  Iwad* iwad = nullptr;
};

// How much work a page does at most, in WorkBudget units: kPageUnitsPerByte
// for each byte of the WAD, and at least kPageWorkFloor (about 16 million
// pixels of images), so that the page of any WAD ends in a time of the
// order of reading it, however the WAD is made. Each texture listed costs
// kListingUnits of it.
inline constexpr uint64_t kPageUnitsPerByte = 64;
inline constexpr uint64_t kPageWorkFloor = uint64_t{1} << 28;
inline constexpr uint64_t kListingUnits = 4096;

// The work a page of a WAD of this many bytes may do.
constexpr uint64_t page_work(int64_t wad_bytes) {
  const uint64_t bytes = wad_bytes > 0 ? static_cast<uint64_t>(wad_bytes) : 0;
  return std::max(kPageWorkFloor, kPageUnitsPerByte * bytes);
}

// The place of the report when the run refuses a page before it writes
// anything (the run makes those checks itself): kept from when the gallery
// made them.
Place page_refused_place();

// Writes the page and says what it shows; `work` is what it may cost at
// most, page_work() of the WAD's size (and the IWAD's) when none is given.
PageSummary write_gallery(Runtime& runtime, const GalleryFiles& files, std::optional<uint64_t> work = {});

}  // namespace keldrave
