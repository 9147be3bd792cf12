// The maps of a set of WADs, found in its lumps as the game loads them.
//
// A map is a marker lump (its name, most often of no bytes) followed in the
// same file by THINGS, LINEDEFS, SIDEDEFS, VERTEXES, SEGS, SSECTORS, NODES
// and SECTORS in that order; the game reads each by its place after the
// marker. A map whose lumps go on to BEHAVIOR is in Hexen's format, and one
// whose marker is followed by TEXTMAP is a UDMF map: both are named, neither
// is read. The game loads a map by its marker's name, the last lump of that
// name in the set, so of maps of one name the last is the one played.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "wad/loaded_set.h"
#include "wad/lump_name.h"
#include "wad/wad_reader.h"

namespace keldrave {

// A name as the game looks a lump up by it: its bytes up to the first NUL
// (as_stored()), in upper case.
LumpName searched_name(LumpName name);

enum class MapFormat { doom, hexen, udmf };

// Episode and map of ExMy (E and M followed by one digit each), or the map
// of MAPxx (two digits); none for any other name, lower-case letters too.
struct MapNumber {
  int episode = 0;  // 0 for MAPxx
  int map = 0;
};
std::optional<MapNumber> map_number(const LumpName& name);

struct FoundMap {
  LumpName name;  // the marker's, as stored
  size_t file = 0;
  size_t marker = 0;  // the marker's place in the set's lumps
  MapFormat format = MapFormat::doom;
  // Of a Doom-format map: the lumps it is read from.
  SetLump linedefs;
  SetLump sidedefs;
  SetLump sectors;
  SetLump vertexes;
  // The earlier maps of this name in the set, which the game never loads.
  size_t replaced = 0;
  // Of a marker named as the game plays a map (ExMy, MAPxx) whose eight
  // lumps do not follow it in its file: what is out of place, in words.
  // The game still loads it, reading the lumps after it by their places;
  // it is not read here.
  std::string misplaced;
};

// Appends a file's lumps, in its directory's order, as the file'th of the
// set; the directory is read through the reader, in pieces.
WadReader::ScanOutcome add_set_lumps(WadReader& wad, size_t file, std::vector<SetLump>& lumps);

// Every map of the set's lumps, in load order, each name once: the last map of the name, in the
// order of the markers' first appearance.
std::vector<FoundMap> find_maps(std::span<const SetLump> lumps);

}  // namespace keldrave
