// Broken WADs, region by region, each with the outcome it must end in: for
// the tests of whole runs, in memory and through the built program.
#pragma once

#include <string>
#include <vector>

#include "testing/wad_builder.h"

namespace keldrave {

// A WALLLIST.DAT from an earlier run, in the directory before each run.
inline const Bytes kOldWallList(5, 0xAB);

// Where the run stops, which says what files it leaves.
enum class StopsIn { nowhere, texture_lists, texture2, patch_index };

struct BadWad {
  const char* what;
  Bytes wad;
  int status;
  StopsIn stops_in;
};

std::vector<BadWad> bad_wads();

// The files in the directory after a run on DOOM.WAD that stops there.
std::vector<std::string> files_left(StopsIn stops_in);

}  // namespace keldrave
