// Phases 1 and 2 of the run: each texture lump ("TEXTURE1", "TEXTURE2") into
// its list file ("TEXTURE1.DAT", "TEXTURE2.DAT"), one wall record per entry of
// the lump's offset table, in table order.
#pragma once

#include "driver/io.h"
#include "wad/wad_reader.h"

namespace keldrave {

void texture_phase_1(Io& io, Wad& wad, FileVar& OUTF);
// A WAD without "TEXTURE2" gives an empty second list.
void texture_phase_2(Io& io, Wad& wad, FileVar& OUTF);

// Walks the texture lump whose directory entry is in buffer bytes 1..16 and
// appends one wall record per texture to OUTF, with a dot each on the console.
void READTEXTURES(Io& io, Wad& wad, FileVar& OUTF);

// Appends the wall record in buffer bytes 1..16 to OUTF, as four records.
void WRITEDATA(Io& io, ReadBuffer& buffer, FileVar& OUTF);

}  // namespace keldrave
