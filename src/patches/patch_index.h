// Phase 4 of the run: "PATCINDX.DAT", one record per name of the "PNAMES"
// lump, in its order:
//
//   bytes 0..3   file offset of the patch's lump (little-endian)
//   bytes 4..7   its size in bytes
//
// A patch's lump is the first entry of its name after the "P_START" marker;
// without one, the last entry of that name anywhere in the directory (the
// lump the game itself would load); without any, offset 0 and size 0, with a
// warning on standard error.
#pragma once

#include <string>

#include "driver/io.h"
#include "wad/wad_reader.h"

namespace keldrave {

void READPATCHES(Io& io, Wad& wad, FileVar& OUTF);

// A patch name as the warning shows it: trailing NUL bytes left off, other
// bytes outside printable ASCII as \xNN.
std::string printable_name(const NAMET& name);

}  // namespace keldrave
