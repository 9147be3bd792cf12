// "PATCINDX.DAT": one record per name of the "PNAMES" lump, in its order:
//
//   bytes 0..3   file offset of the patch's lump (little-endian)
//   bytes 4..7   its size in bytes
//
// A patch's lump is the first entry of its name after the "P_START" marker;
// without one, the last entry of that name anywhere in the directory (the
// lump the game itself would load); without any, offset 0 and size 0, with a
// warning on standard error. Names are matched in upper case (a to z only).
#pragma once

#include <cstdint>

#include "io/record_file.h"
#include "io/runtime.h"
#include "wad/wad_reader.h"

namespace keldrave {

inline constexpr uint16_t kPatchIndexPart = 5;

// Creates the index file and fills it; the file stays open, for the run to
// close once it has closed the WAD.
void write_patch_index(Runtime& runtime, WadReader& wad, RecordFile& index);

}  // namespace keldrave
