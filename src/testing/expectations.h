// What the unit tests and the end-to-end tests both expect of a run.
#pragma once

#include "testing/wad_builder.h"

namespace keldrave {

inline constexpr char kUsageText[] =
    "ERROR: Unable to open DOOM.WAD\r\n"
    "\r\n"
    "format:  KELDRAVE <filename>\r\n"
    "  where <filename> specifies DOOM.WAD\r\n"
    "  ex: KELDRAVE C:\\GAMES\\DOOM\\DOOM.WAD\r\n";

// A small complete WAD, and the transcript of a run on it.
inline Bytes small_wad() {
  return game_wad({{{"B"}, {"A"}}, std::vector<TextureDef>{{"C"}}, {"P1"}, {"P1"}, {}}).build();
}

inline constexpr char kSmallWadTranscript[] =
    "TEXTURE1 found.  Reading 2 textures.\r\n..\r\n"
    "TEXTURE2 found.  Reading 1 textures.\r\n.\r\n"
    "Sorting texture names.\r\n..\xF9\r\n"
    "WALLLIST.DAT Done.\r\n"
    "PNAMES found.  Reading 1 patches.\r\n.\r\n"
    "PATCINDX.DAT Done.\r\n";

}  // namespace keldrave
