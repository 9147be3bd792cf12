// The lumps of the WAD's directory that the page and the listing read
// beside the index files, found in one scan.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "wad/wad_reader.h"

namespace keldrave {

struct WadLumps {
  std::optional<DirectoryEntry> texture1;  // the first of each name, as the index takes them
  std::optional<DirectoryEntry> texture2;
  std::optional<DirectoryEntry> pnames;
  std::optional<DirectoryEntry> palette;  // the last, which the game loads
};

WadLumps find_lumps(WadReader& wad);

// Which texture lump a definition lies in. A lump's offset table may point
// anywhere in the file, and the two lumps may overlap: then neither is sure,
// and there is none, as when neither holds it.
std::optional<std::string_view> texture_lump_of(const WadLumps& lumps, int64_t definition);

}  // namespace keldrave
