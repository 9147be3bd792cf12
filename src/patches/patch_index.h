// "PATCINDX.DAT": one record per name of the "PNAMES" lump, in its order:
//
//   bytes 0..3   file offset of the patch's lump (little-endian)
//   bytes 4..7   its size in bytes
//
// A patch's lump is the first entry of its name after the "P_START" marker;
// without one (or in a WAD without "P_START"), the last entry of that name
// anywhere in the directory (the lump the game itself would load); without
// any, offset 0 and size 0, and the run warns of it. Names are matched in
// upper case (a to z only).
//
// With other files in the loaded set (wad/loaded_set.h), the IWAD's say, a
// name without a lump in the WAD is looked up there too, as the game looks
// it up: its record is 0, 0 all the same, and the run counts it in place of
// naming it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "io/record_file.h"
#include "io/runtime.h"
#include "wad/loaded_set.h"
#include "wad/wad_reader.h"

namespace keldrave {

// The places of this part, with their names, for the list of every place.
std::span<const NamedPlace> patch_index_places();

// A name of PNAMES, as matched, with its number there (from 1).
struct PatchName {
  LumpName name;
  size_t number = 0;
};

// What the index says that a user should hear of, once the transcript has
// ended: filled while the index is written, so that it holds what was found
// even when the run stops.
struct PatchReport {
  size_t name_count = 0;
  bool every_name_seen = false;         // the run went through all the names, each record out
  bool no_patch_start = false;          // the WAD has no "P_START"
  std::vector<PatchName> without_lump;  // offset 0 and size 0 in the index, and none in the set
  bool with_set = false;                // the set has files besides the WAD
  std::string other_file;               // the one other file's path, as given; empty for none or several
  size_t in_iwad = 0;                   // offset 0 and size 0 in the index, and a lump in another file
  std::vector<PatchName> outside_file;  // a lump that the file does not hold whole
  int64_t file_size = 0;
  bool pwad = false;  // the WAD begins with PWAD: a file played with an IWAD
};

// Creates the index file and fills it; the file stays open, for the run to
// close once it has closed the WAD.
// With other files in the set, their directories are read once, here, and
// the last lump of each name kept in the set (LoadedSet::patches), for the
// page.
void write_patch_index(Runtime& runtime, WadReader& wad, RecordFile& index, PatchReport& report,
                       LoadedSet* set = nullptr);

// Reads the PNAMES lump at offset, its count and every name, as the index
// reads them, and writes nothing: what would stop the index stops the run
// here, in the same words. For a PNAMES of another file of the set, read
// before anything is written.
void read_patch_names(WadReader& wad, int32_t offset);

}  // namespace keldrave
