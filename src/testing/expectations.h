// What the unit tests and the end-to-end tests both expect of a run.
#pragma once

#include <string>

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

// A symbolic link at each output name: the place of the create that refuses
// it, and the files the run leaves.
struct LinkRefusal {
  const char* name;
  const char* place;
  const char* files_left;
};
inline constexpr LinkRefusal kLinkRefusals[] = {
    {"TEXTURE1.DAT", "0003:0010", "keldrave: WALLLIST.DAT and PATCINDX.DAT are untouched\n"},
    {"TEXTURE2.DAT", "0003:0050",
     "keldrave: TEXTURE1.DAT is left over; WALLLIST.DAT and PATCINDX.DAT are untouched\n"},
    {"WALLLIST.DAT", "0004:0040",
     "keldrave: TEXTURE1.DAT and TEXTURE2.DAT are left over; WALLLIST.DAT and PATCINDX.DAT are untouched\n"},
    {"PATCINDX.DAT", "0005:0010", "keldrave: WALLLIST.DAT is complete; PATCINDX.DAT is untouched\n"},
};

// 350 names of PNAMES, 187 of them without a lump, as in a game WAD that
// names the patches of its full version: 5 to 8 characters long.
inline GameWad many_missing_patches() {
  GameWad wad{{{"W"}}, std::nullopt, {}, {}, {}};
  const char* const kStems[] = {"W", "SW1", "DOOR", "WALL"};
  for (size_t i = 0; i < 350; ++i) {
    std::string name = kStems[i % 4] + std::to_string(100 + i) + "_1";
    wad.pnames.push_back(name.substr(0, 5 + i % 4));
    if (i % 2 == 1 && i >= 25) wad.patches.push_back(wad.pnames.back());
  }
  return wad;
}

}  // namespace keldrave
