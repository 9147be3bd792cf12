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

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "io/runtime.h"

namespace keldrave {

// The places of this part, with their names, for the list of every place.
std::span<const NamedPlace> gallery_places();

struct GalleryFiles {
  std::string wad;
  std::string wall_list;
  std::string patch_index;
  std::string page;
};

// How much drawing a page does at most, in WorkBudget units: about 64
// million pixels of images, about five times all the wall textures of a
// Freedoom WAD. Each texture listed costs kListingUnits of it.
inline constexpr uint64_t kPageWork = uint64_t{1} << 30;
inline constexpr uint64_t kListingUnits = 4096;

// The place of the report when the run refuses a page before it writes
// anything (the run makes those checks itself): kept from when the gallery
// made them.
Place page_refused_place();

// Writes the page; `work` is what its drawing may cost at most.
void write_gallery(Runtime& runtime, const GalleryFiles& files, uint64_t work = kPageWork);

}  // namespace keldrave
