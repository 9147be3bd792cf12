// Phase 3 of the run: the two list files into "WALLLIST.DAT", every record
// once, in ascending name order (names compared as 8 unsigned bytes); on equal
// names the records of "TEXTURE2.DAT" come first, and records of one list
// keep their order. The list files are deleted afterwards.
#pragma once

#include "driver/io.h"
#include "textures/wall_record.h"
#include "wad/read_buffer.h"

namespace keldrave {

void MERGELISTS(Io& io, ReadBuffer& buffer, FileVar& TX1, FileVar& TX2, FileVar& OUTF);

// Reads the next wall record of a list file, as four records, through the
// staging area of the buffer (bytes 121..136). Makes no I/O check.
WallRecord READNEXT(Io& io, ReadBuffer& buffer, FileVar& list);

}  // namespace keldrave
