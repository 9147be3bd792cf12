// The one pass over WALLLIST.DAT that draws every wall texture once, for the
// gallery page (page/page.h) and for the PNG files of --png
// (png_export/png_export.h): each texture in its order, composed from its definition at the record's offset
// in the WAD and from each patch's lump at the offset and size of PATCINDX.DAT, as an editor reading the
// index would, in the colours of the WAD's first palette (picture/composition.h, page/page.h). It reads the
// two index files back through the file system and never writes them.
//
// Its failures are runtime errors at places of their own; the index files
// are complete by then.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "checks/drawn_so.h"
#include "checks/game_checks.h"
#include "checks/map_uses.h"
#include "checks/set_start_up.h"
#include "compare/comparison.h"
#include "compare/version.h"
#include "io/runtime.h"
#include "output/game_textures.h"
#include "output/provenance.h"
#include "output/work.h"
#include "page/page.h"
#include "picture/composition.h"
#include "png_export/png_export.h"
#include "wad/loaded_set.h"

namespace keldrave {

// The places of this part, with their names, for the list of every place.
std::span<const NamedPlace> gallery_places();

struct GalleryFiles {
  std::string wad;
  std::string wall_list;
  std::string patch_index;
  std::string page;  // empty: no page
  // The loaded set, its files open, and what the index found in it; none
  // for the WAD alone (gallery/iwad_patches.h).
  LoadedSet* set = nullptr;
  // What the game's rules find in the textures; none when not checked.
  const GameChecks* game = nullptr;
  // With --no-index: the game's textures over the set, in place of the
  // index files' (output/game_textures.h); none otherwise.
  const GameTextureList* game_list = nullptr;
  // Where each texture and patch of the set comes from, for the captions and
  // the head; none without a set.
  const Provenance* provenance = nullptr;
  // When a later file's TEXTURE1 replaces the WAD's, what the game no longer
  // has of the WAD's textures, for the head; empty otherwise.
  std::string replaced{};
  // What the game's start-up finds: the target, the flats, the animations
  // and switches; none when not checked.
  const StartUp* start_up = nullptr;
  // What the maps of the set use; none when they were not read.
  const MapUses* maps = nullptr;
  // With --compare: the old version's path as given, its set (only read),
  // the old version, and what the new one changed; none otherwise.
  std::string compare = {};
  LoadedSet* old_set = nullptr;
  Version* old_version = nullptr;
  const Comparison* comparison = nullptr;
  // Where the maps draw the textures so that their kinds show; none when
  // they were not read.
  const DrawnSo* drawn = nullptr;
};

// The place of the report when the run refuses a page before it writes
// anything (the run makes those checks itself): kept from when the gallery
// made them.
Place page_refused_place();

// The place of the report when the run refuses a texture's file before the
// first is written.
Place png_refused_place();

// Writes the page and says what it shows; `work` is what it may cost at
// most, page_work() of the WAD's size (and the IWAD's) when none is given.
PageSummary write_gallery(Runtime& runtime, const GalleryFiles& files, std::optional<uint64_t> work = {});

// One pass over WALLLIST.DAT that composes each texture once, for the page
// (unless files.page is empty) and for its PNG file (with png), within one
// limit of work. Gives what the page shows, when there is one. On a
// terminal, standard error counts the files as they are written, on one
// line rewritten in place.
std::optional<PageSummary> write_textures(Runtime& runtime, const GalleryFiles& files, PngExport* png,
                                          std::optional<uint64_t> work = {});

}  // namespace keldrave
