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
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "checks/game_checks.h"
#include "gallery/composition.h"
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
  std::string page;  // empty: no page
  // The IWAD the WAD is played with, open, and what the index found in it;
  // none when there is none (gallery/iwad_patches.h).
  Iwad* iwad = nullptr;
  // What the game's rules find in the textures; none when not checked.
  const GameChecks* game = nullptr;
};

// A texture's PNG file: its path, and its name in the folder.
struct TextureFile {
  std::string path;
  std::string name;
};

// What the PNG files of the textures came to, kept up to date as they are
// written, so that a stop can say how far they went.
struct PngSummary {
  uint64_t textures = 0;   // the records of WALLLIST.DAT
  uint64_t written = 0;    // files written and closed
  uint64_t rgba = 0;       // of those, the ones in red, green, blue and alpha
  uint64_t no_image = 0;   // textures with nothing to draw: no file
  bool cut = false;        // ended by the limit of work, before the last texture
  std::string last;        // the last file written
  std::string writing;     // the file being written; empty between files
  bool line_open = false;  // the progress line waits for its end
};

// Every texture of WALLLIST.DAT as a PNG file in a folder, the picture of
// the page, each composed once for both.
struct PngExport {
  std::string folder;  // as the user gave it
  // Called with every file before the first is made: the run's checks, and
  // where each is looked up.
  std::function<void(const std::vector<TextureFile>&)> before_writing;
  PngSummary& summary;
};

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
