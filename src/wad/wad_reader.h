// Reading the WAD: the two read handles, the exact-length read READBYTES and
// its stop, the header (READHEADER) and the search of the lump directory by
// name (FINDLUMP). Nothing here writes to the WAD or knows the output files.
#pragma once

#include <optional>

#include "driver/io.h"
#include "wad/directory.h"
#include "wad/read_buffer.h"

namespace keldrave {

// The exit status after "Error reading DOOM.WAD".
inline constexpr int kReadErrorStatus = 1;

inline constexpr NAMET kTexture1 = make_name("TEXTURE1");
inline constexpr NAMET kTexture2 = make_name("TEXTURE2");
inline constexpr NAMET kPatchNames = make_name("PNAMES");
inline constexpr NAMET kPatchStart = make_name("P_START");

struct Wad {
  // Two positions on the same file: IWAD walks the header, the directory and
  // the texture lumps' offset tables, TIWAD reads what they point at.
  FileVar IWAD;
  FileVar TIWAD;
  ReadBuffer buffer;
  NAMET TXR{};      // the name searched for
  int32_t POS = 0;  // the directory offset, after READHEADER
  Directory directory;
};

// Writes "Error reading DOOM.WAD", whatever INOUTRES holds, and stops.
[[noreturn]] void read_error_stop(Io& io);

// Reads n bytes through IWAD into buffer bytes 1..n, or stops the run with
// the read error when the file cannot deliver them all.
void READBYTES(Io& io, Wad& wad, uint8_t n);

// Reads the header through IWAD, which stands at byte 0, and the directory it
// points at, in one read.
void READHEADER(Io& io, Wad& wad);

// Searches the directory from its first entry for the name. Found: the entry
// is in buffer bytes 1..16 and its index is given back. Not in the directory:
// nothing. A directory cut short by the end of the file before a match stops
// the run with the read error.
std::optional<size_t> FINDLUMP(Io& io, Wad& wad, const NAMET& name);

}  // namespace keldrave
