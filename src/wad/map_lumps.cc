/*
 * Finds the maps in a list of lumps by what follows each marker, not by the marker's name alone.
 * add_set_lumps appends one file's directory to the list; find_maps then tries map_at on each lump
 * and keeps the last map of each name. Files must be added in load order, one after the other,
 * because later maps replace earlier ones and a map's lumps must all lie in its marker's file.
 */
#include "wad/map_lumps.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "io/text.h"

namespace keldrave {
namespace {

// In the order they must follow the marker: entry k stands at marker + 1 + k. The four places
// below are indexes into this list and have to change with it.
constexpr std::array<LumpName, 8> kDoomLumps = {
    LumpName::of("THINGS"), LumpName::of("LINEDEFS"), LumpName::of("SIDEDEFS"), LumpName::of("VERTEXES"),
    LumpName::of("SEGS"),   LumpName::of("SSECTORS"), LumpName::of("NODES"),    LumpName::of("SECTORS"),
};
constexpr size_t kLinedefsAt = 1;
constexpr size_t kSidedefsAt = 2;
constexpr size_t kVertexesAt = 3;
constexpr size_t kSectorsAt = 7;
// What may follow the eight lumps of a map before Hexen's BEHAVIOR.
constexpr std::array<LumpName, 2> kBeforeBehavior = {LumpName::of("REJECT"), LumpName::of("BLOCKMAP")};
constexpr LumpName kBehavior = LumpName::of("BEHAVIOR");
constexpr LumpName kTextMap = LumpName::of("TEXTMAP");

bool digit(uint8_t byte) { return byte >= '0' && byte <= '9'; }

// The lump after `at` when it is in the same file.
const SetLump* next_in_file(std::span<const SetLump> lumps, size_t at, size_t step) {
  const size_t i = at + step;
  // The file check keeps a marker at the end of one file from taking the first lumps of the next
  // as its own.
  if (i >= lumps.size() || lumps[i].file != lumps[at].file) return nullptr;
  return &lumps[i];
}

// The map whose marker is lumps[at], if it is one.
std::optional<FoundMap> map_at(std::span<const SetLump> lumps, size_t at) {
  FoundMap map;
  map.name = lumps[at].entry.name;
  map.file = lumps[at].file;
  map.marker = at;
  const SetLump* first = next_in_file(lumps, at, 1);
  // TEXTMAP settles it whatever the marker is called, and the lump fields of the map are left
  // unset.
  if (first != nullptr && first->entry.name == kTextMap) {
    map.format = MapFormat::udmf;
    return map;
  }
  for (size_t k = 0; k < kDoomLumps.size(); ++k) {
    const SetLump* lump = next_in_file(lumps, at, k + 1);
    if (lump != nullptr && lump->entry.name == kDoomLumps[k]) continue;
    // A marker of a map's name that no map's lump follows is taken as a
    // name only, as a mode's stand-in.
    const bool map_lump_follows = first != nullptr && std::find(kDoomLumps.begin(), kDoomLumps.end(),
                                                                first->entry.name) != kDoomLumps.end();
    // Most lumps leave here. THINGS, for one, is followed by LINEDEFS, a map lump, but its own
    // name is no map number. The last test refuses names with lower-case letters, such as map01.
    if (!map_lump_follows || !map_number(searched_name(map.name)) ||
        as_stored(map.name) != searched_name(map.name))
      return std::nullopt;
    const std::string want = printable_name(kDoomLumps[k]);
    const std::string place = std::to_string(k + 1);
    // A map with these words set is returned without its lumps. MAP01 followed by THINGS and
    // SIDEDEFS stops at k = 1 with "lump 2 after the marker is SIDEDEFS, which the game reads as
    // LINEDEFS".
    std::string& words = map.misplaced;
    if (lump == nullptr) {
      words = "its file ends before ";
      words += want;
      words += ", which the game reads from lump ";
      words += place;
      words += " after the marker";
    } else {
      words = "lump ";
      words += place;
      words += " after the marker is ";
      words += printable_name(lump->entry.name);
      words += ", which the game reads as ";
      words += want;
    }
    words += ": the map is not read";
    return map;
  }
  // The loop above found all eight lumps, so these places are within the list and in the same
  // file.
  map.linedefs = lumps[at + 1 + kLinedefsAt];
  map.sidedefs = lumps[at + 1 + kSidedefsAt];
  map.sectors = lumps[at + 1 + kSectorsAt];
  map.vertexes = lumps[at + 1 + kVertexesAt];
  // Starts at the ninth lump after the marker and passes over REJECT and BLOCKMAP in any order.
  // Any other name ends the search, so a BEHAVIOR further on does not make the map Hexen's.
  for (size_t step = kDoomLumps.size() + 1; const SetLump* lump = next_in_file(lumps, at, step); ++step) {
    if (lump->entry.name == kBehavior) {
      map.format = MapFormat::hexen;
      break;
    }
    if (std::find(kBeforeBehavior.begin(), kBeforeBehavior.end(), lump->entry.name) == kBeforeBehavior.end())
      break;
  }
  return map;
}

}  // namespace

LumpName searched_name(LumpName name) {
  name = as_stored(name);
  for (uint8_t& byte : name.bytes) byte = static_cast<uint8_t>(upper(static_cast<char>(byte)));
  return name;
}

// Takes upper-case letters only, so a name is put through searched_name first. E1M1 gives 1 and 1,
// MAP07 gives 0 and 7. The NUL test ends the name there, which refuses E1M10 and MAP100.
std::optional<MapNumber> map_number(const LumpName& name) {
  const auto& b = name.bytes;
  if (b[0] == 'E' && digit(b[1]) && b[2] == 'M' && digit(b[3]) && b[4] == 0) {
    return MapNumber{b[1] - '0', b[3] - '0'};
  }
  if (b[0] == 'M' && b[1] == 'A' && b[2] == 'P' && digit(b[3]) && digit(b[4]) && b[5] == 0) {
    return MapNumber{0, (b[3] - '0') * 10 + (b[4] - '0')};
  }
  return std::nullopt;
}

WadReader::ScanOutcome add_set_lumps(WadReader& wad, size_t file, std::vector<SetLump>& lumps) {
  return wad.scan(0, [&](size_t index, const DirectoryEntry& entry) {
    lumps.push_back({file, index, entry});
    return true;
  });
}

std::vector<FoundMap> find_maps(std::span<const SetLump> lumps) {
  std::vector<FoundMap> maps;
  std::unordered_map<uint64_t, size_t> by_name;  // of each map found, its name as the game keeps it
  for (size_t at = 0; at < lumps.size(); ++at) {
    std::optional<FoundMap> map = map_at(lumps, at);
    if (!map) continue;
    // maps.size() is the place the map will have if its name is new; otherwise the place already
    // stored is kept.
    auto [it, added] = by_name.try_emplace(as_stored(map->name).key(), maps.size());
    if (added) {
      maps.push_back(*map);
    } else {
      // The later map takes the earlier one's place in the list, even when its own lumps are
      // misplaced. MAP01, MAP02, MAP01 gives two maps, the second MAP01 first, with replaced one
      // higher than in the map it replaces.
      map->replaced = maps[it->second].replaced + 1;
      maps[it->second] = *map;
    }
  }
  return maps;
}

}  // namespace keldrave
