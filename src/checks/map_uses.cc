#include "checks/map_uses.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace keldrave {
namespace {

constexpr LumpName kSkyFlat = LumpName::of("F_SKY1");
constexpr LumpName kColormap = LumpName::of("COLORMAP");
constexpr LumpName kTranmap = LumpName::of("TRANMAP");
constexpr uint16_t kColormapLines = 242;
constexpr uint16_t kTranslucentLines = 260;
// What the cache of names holds besides a texture's number.
constexpr int32_t kNoNumber = -1;    // the game has no texture of the name
constexpr int32_t kNotTexture = -2;  // the name begins with '-'

// The flat R_FillBackScreen tiles around a view smaller than the screen.
constexpr LumpName kCommercialBorder = LumpName::of("GRNROCK");
constexpr LumpName kBorder = LumpName::of("FLOOR7_2");

// The flat behind the text F_StartFinale shows after a level: Doom II's
// after MAP06, 11, 15, 20, 30 and 31, the other games' after each
// episode's eighth map.
std::optional<LumpName> finale_flat(bool commercial, const MapNumber& number) {
  if (commercial) {
    switch (number.map) {
      case 6:
        return LumpName::of("SLIME16");
      case 11:
        return LumpName::of("RROCK14");
      case 15:
        return LumpName::of("RROCK13");
      case 20:
        return LumpName::of("RROCK07");
      case 30:
        return LumpName::of("RROCK17");
      case 31:
        return LumpName::of("RROCK19");
      default:
        return std::nullopt;
    }
  }
  if (number.map != 8) return std::nullopt;
  switch (number.episode) {
    case 1:
      return LumpName::of("FLOOR4_8");
    case 2:
      return LumpName::of("SFLR6_1");
    case 3:
      return LumpName::of("MFLR8_4");
    case 4:
      return LumpName::of("MFLR8_3");
    default:
      return std::nullopt;
  }
}

const std::vector<std::pair<size_t, SideUses>> kNoSideUses;
const std::vector<std::pair<size_t, SectorUses>> kNoSectorUses;

std::unordered_map<uint64_t, bool> name_set(const std::vector<LumpName>& names) {
  std::unordered_map<uint64_t, bool> set;
  for (const LumpName& name : names) set[searched_name(name).key()] = true;
  return set;
}

bool in(const std::unordered_map<uint64_t, bool>& set, const LumpName& name) {
  return set.count(searched_name(name).key()) != 0;
}

// The names a level stops on, in the order first met, each with where:
// each side or sector once, however many of its fields name it (they are
// noted in the order of the sides and sectors).
class Stops {
 public:
  void note(MapStop::Kind kind, const LumpName& name, std::optional<size_t> where) {
    const LumpName key = searched_name(name);
    auto [it, added] = at_.try_emplace(std::make_pair(static_cast<int>(kind), key.key()), stops_.size());
    if (added) {
      stops_.push_back({kind, name, {}, 0});
      last_.push_back(0);
    }
    MapStop& stop = stops_[it->second];
    if (!where) return;
    if (stop.count > 0 && last_[it->second] == *where) return;
    last_[it->second] = *where;
    if (stop.numbers.size() < kFaultNumbers) stop.numbers.push_back(*where);
    ++stop.count;
  }
  std::vector<MapStop> take() { return std::move(stops_); }

 private:
  struct PairHash {
    size_t operator()(const std::pair<int, uint64_t>& key) const {
      return std::hash<uint64_t>()(key.second) * 31 + static_cast<size_t>(key.first);
    }
  };
  std::vector<MapStop> stops_;
  std::vector<size_t> last_;  // of each stop, the side or sector last noted
  std::unordered_map<std::pair<int, uint64_t>, size_t, PairHash> at_;
};

}  // namespace

const char* status_name(UseStatus status) {
  switch (status) {
    case UseStatus::used:
      return "used";
    case UseStatus::needed:
      return "needed";
    case UseStatus::unused:
      return "unused";
    case UseStatus::unknown:
      return "unknown";
  }
  return "";
}

MapUses::MapUses(MapGame game, GameNames names) : game_(game), names_(std::move(names)) {
  for (size_t i = 0; i < names_.textures.size(); ++i) {
    const uint64_t key = searched_name(names_.textures[i]).key();
    if (game_.boom) {
      texture_numbers_[key] = i;
    } else {
      texture_numbers_.try_emplace(key, i);
    }
  }
  colormaps_ = name_set(names_.colormaps);
  translucency_maps_ = name_set(names_.translucency_maps);
  if (!names_.textures.empty()) texture_needs_[0] = "placeholder";
  flat_needs_[searched_name(kSkyFlat).key()] = "sky";
  flat_needs_[(game_.commercial ? kCommercialBorder : kBorder).key()] = "view border";
  for (const GameNames::Need& need : names_.needed_textures) {
    if (std::optional<size_t> number = texture_number(need.name))
      texture_needs_.try_emplace(*number, need.why);
  }
  for (const auto& [number, why] : names_.needed_texture_numbers) texture_needs_.try_emplace(number, why);
  for (const GameNames::Need& need : names_.needed_flats) {
    flat_needs_.try_emplace(searched_name(need.name).key(), need.why);
  }
}

std::optional<size_t> MapUses::texture_number(const LumpName& name) const {
  auto it = texture_numbers_.find(searched_name(name).key());
  if (it == texture_numbers_.end()) return std::nullopt;
  return it->second;
}

bool MapUses::flat_found(const LumpName& name) const { return names_.flat_found && names_.flat_found(name); }

void MapUses::add(const FoundMap& map, const MapData* data) {
  MapReport report;
  report.found = map;
  const std::optional<MapNumber> number = map_number(searched_name(map.name));
  if (map.format == MapFormat::doom && number && as_stored(map.name) == searched_name(map.name)) {
    if (game_.commercial) {
      // G_InitNew bounds the map only outside Doom II: -warp 33 plays MAP33.
      report.playable = number->episode == 0 && number->map >= 1;
    } else {
      report.playable = number->episode >= 1 && number->episode <= game_.episodes && number->map >= 1;
    }
  }
  const size_t index = maps_.size();
  if (!map.misplaced.empty()) {
    report.faults.push_back(map.misplaced);
    all_read_ = false;
  }
  if (data != nullptr) {
    report.sides = data->side_count();
    report.sectors = data->sectors.size();
    for (const MapFault& fault : data->faults) {
      report.faults.push_back(fault_words(fault, *data));
      if (fault.kind == MapFault::Kind::out_of_work) all_read_ = false;
    }
    add_sides(report, index, *data);
    add_sectors(report, index, *data);
    // A map the game never loads stops nothing.
    if (!report.playable) report.stops.clear();
  }
  if (report.playable) {
    Stops stops;
    std::vector<LumpName> skies;
    if (game_.commercial) {
      skies.push_back(LumpName::of("SKY3"));
      if (number->map < 12) {
        skies.push_back(LumpName::of("SKY1"));
      } else if (number->map < 21) {
        skies.push_back(LumpName::of("SKY2"));
      }
    } else {
      skies.push_back(LumpName::of("SKY" + std::to_string(number->episode)));
    }
    report.sky = skies.back();
    const std::optional<LumpName> finale = finale_flat(game_.commercial, *number);
    if (finale) flat_needs_.try_emplace(finale->key(), "finale");
    // Boom draws its own flat for one it does not find (R_FlatNumForName).
    const bool flat_stops = !game_.boom && names_.flat_found;
    if (flat_stops && !flat_found(kSkyFlat)) stops.note(MapStop::Kind::sky_flat, kSkyFlat, std::nullopt);
    const LumpName border = game_.commercial ? kCommercialBorder : kBorder;
    if (flat_stops && !flat_found(border)) stops.note(MapStop::Kind::border_flat, border, std::nullopt);
    if (flat_stops && finale && !flat_found(*finale))
      stops.note(MapStop::Kind::finale_flat, *finale, std::nullopt);
    for (const LumpName& sky : skies) {
      if (std::optional<size_t> found = texture_number(sky)) {
        texture_needs_.try_emplace(*found, "sky");
      } else if (names_.textures_known) {
        stops.note(MapStop::Kind::sky, sky, std::nullopt);
      }
    }
    for (MapStop& stop : stops.take()) report.stops.push_back(std::move(stop));
  }
  maps_.push_back(std::move(report));
}

int32_t MapUses::cached_texture(uint64_t raw) {
  uint8_t first = 0;  // the name's first byte, on any machine
  std::memcpy(&first, &raw, 1);
  if (first == '-') return kNotTexture;
  if (const int32_t* known = texture_cache_.find(raw)) return *known;
  LumpName name;
  std::memcpy(name.bytes.data(), &raw, sizeof raw);
  int32_t value = kNoNumber;
  if (std::optional<size_t> number = texture_number(name)) value = static_cast<int32_t>(*number);
  texture_cache_.insert(raw, value);
  return value;
}

void MapUses::add_sides(MapReport& report, size_t map, const MapData& data) {
  const size_t sides = data.side_count();
  std::vector<uint8_t> two_sided(sides, 0);
  std::vector<uint16_t> special(game_.boom ? sides : 0, 0);
  for (const MapLine& line : data.lines) {
    if (line.front != kNoSide && line.back != kNoSide) {
      if (line.front < sides) two_sided[line.front] = 1;
      if (line.back < sides) two_sided[line.back] = 1;
    }
    if (game_.boom && line.front < sides && line.special != 0) special[line.front] = line.special;
  }
  side_counts_.resize(names_.textures.size());
  std::vector<uint32_t> touched;  // the numbers counted in this map, each once
  Stops stops;
  // The fields in the order they are counted, and where each lies.
  constexpr std::array<size_t, 3> kAt = {kSideUpperAt, kSideMiddleAt, kSideLowerAt};
  // Neighbouring sides mostly name what the side before named: the last
  // name of each field and its number, before the cache.
  std::array<uint64_t, 3> last_raw{};
  std::array<int32_t, 3> last_number{};
  std::array<bool, 3> last_known{};
  const uint8_t* record = data.side_bytes.data();
  for (size_t s = 0; s < sides; ++s, record += kSideBytes) {
    const uint16_t type = game_.boom ? special[s] : 0;
    std::array<int32_t, 3> numbers{};
    for (size_t f = 0; f < kAt.size(); ++f) {
      uint64_t raw = 0;
      std::memcpy(&raw, record + kAt[f], sizeof raw);
      if (type == 0) {
        if (!last_known[f] || last_raw[f] != raw) {
          last_raw[f] = raw;
          last_number[f] = cached_texture(raw);
          last_known[f] = true;
        }
        numbers[f] = last_number[f];
      } else {
        // Under Boom's lines of colormaps and translucency, a field may
        // name something other than a texture.
        const LumpName name = data.side(s).*(f == 0   ? &MapSide::upper
                                             : f == 1 ? &MapSide::middle
                                                      : &MapSide::lower);
        const bool other =
            (type == kColormapLines && (searched_name(name) == kColormap || in(colormaps_, name))) ||
            (type == kTranslucentLines && f == 1 &&
             (searched_name(name) == kTranmap || in(translucency_maps_, name)));
        numbers[f] = other ? kNotTexture : cached_texture(raw);
      }
      if (numbers[f] < 0) {
        // Boom stops only on a name its lines of colormaps and translucency
        // look up (R_TextureNumForName); any other side's missing name is
        // drawn as no texture (R_SafeTextureNumForName).
        const bool stops_game = !game_.boom || type == kColormapLines || type == kTranslucentLines;
        if (numbers[f] == kNoNumber && names_.textures_known && stops_game) {
          LumpName name;
          std::memcpy(name.bytes.data(), &raw, sizeof raw);
          stops.note(MapStop::Kind::texture, name, s);
        }
        continue;
      }
      SideUses& use = side_counts_[static_cast<size_t>(numbers[f])];
      if (use.sides == 0) touched.push_back(static_cast<uint32_t>(numbers[f]));
      ++(f == 0 ? use.upper : f == 1 ? use.middle : use.lower);
      // A side naming one texture in two fields counts once.
      if ((f >= 1 && numbers[0] == numbers[f]) || (f == 2 && numbers[1] == numbers[f])) continue;
      ++use.sides;
      if (two_sided[s] != 0) ++use.two_sided;
    }
  }
  for (uint32_t number : touched) {
    texture_uses_[number].emplace_back(map, side_counts_[number]);
    side_counts_[number] = {};
  }
  for (MapStop& stop : stops.take()) report.stops.push_back(std::move(stop));
}

int32_t MapUses::cached_flat(const LumpName& name) {
  uint64_t raw = 0;
  std::memcpy(&raw, name.bytes.data(), sizeof raw);
  if (const int32_t* known = flat_cache_.find(raw)) return *known;
  int32_t value = kNoNumber;
  if (!names_.flat_found || flat_found(name)) {
    const uint64_t key = searched_name(name).key();
    auto [it, added] = flat_slots_.try_emplace(key, static_cast<int32_t>(flat_keys_.size()));
    if (added) flat_keys_.push_back(key);
    value = it->second;
  }
  flat_cache_.insert(raw, value);
  return value;
}

void MapUses::add_sectors(MapReport& report, size_t map, const MapData& data) {
  std::vector<uint32_t> touched;  // the flats counted in this map, each once
  Stops stops;
  for (size_t s = 0; s < data.sectors.size(); ++s) {
    const MapSector& sector = data.sectors[s];
    const int32_t floor = cached_flat(sector.floor);
    const int32_t ceiling = cached_flat(sector.ceiling);
    const size_t needed = static_cast<size_t>(std::max({floor, ceiling, 0})) + 1;
    if (needed > sector_counts_.size()) sector_counts_.resize(needed);
    for (const bool is_floor : {true, false}) {
      const int32_t flat = is_floor ? floor : ceiling;
      if (flat == kNoNumber) {
        // Boom draws its own flat for a name it does not find.
        if (!game_.boom) stops.note(MapStop::Kind::flat, is_floor ? sector.floor : sector.ceiling, s);
        continue;
      }
      SectorUses& use = sector_counts_[static_cast<size_t>(flat)];
      if (use.sectors == 0) touched.push_back(static_cast<uint32_t>(flat));
      ++(is_floor ? use.floor : use.ceiling);
      if (is_floor || flat != floor) ++use.sectors;
    }
  }
  for (uint32_t flat : touched) {
    flat_uses_[flat_keys_[flat]].emplace_back(map, sector_counts_[flat]);
    sector_counts_[flat] = {};
  }
  for (MapStop& stop : stops.take()) report.stops.push_back(std::move(stop));
}

size_t MapUses::stopping() const {
  return static_cast<size_t>(
      std::count_if(maps_.begin(), maps_.end(), [](const MapReport& map) { return !map.stops.empty(); }));
}

UseStatus MapUses::texture_status(size_t number) const {
  if (texture_uses_.count(number) != 0) return UseStatus::used;
  if (texture_needs_.count(number) != 0) return UseStatus::needed;
  return all_read_ ? UseStatus::unused : UseStatus::unknown;
}

UseStatus MapUses::flat_status(const LumpName& name) const {
  const uint64_t key = searched_name(name).key();
  if (flat_uses_.count(key) != 0) return UseStatus::used;
  if (flat_needs_.count(key) != 0) return UseStatus::needed;
  return all_read_ ? UseStatus::unused : UseStatus::unknown;
}

std::string MapUses::texture_need(size_t number) const {
  auto it = texture_needs_.find(number);
  return it == texture_needs_.end() ? std::string() : it->second;
}

std::string MapUses::flat_need(const LumpName& name) const {
  auto it = flat_needs_.find(searched_name(name).key());
  return it == flat_needs_.end() ? std::string() : it->second;
}

const std::vector<std::pair<size_t, SideUses>>& MapUses::texture_uses(size_t number) const {
  auto it = texture_uses_.find(number);
  return it == texture_uses_.end() ? kNoSideUses : it->second;
}

const std::vector<std::pair<size_t, SectorUses>>& MapUses::flat_uses(const LumpName& name) const {
  auto it = flat_uses_.find(searched_name(name).key());
  return it == flat_uses_.end() ? kNoSectorUses : it->second;
}

std::string stop_line(const MapReport& map) {
  const std::string name = printable_name(map.found.name);
  std::string line = name + ": the game stops when " + name + " loads:";
  for (size_t i = 0; i < map.stops.size() && i < kFaultNumbers; ++i) {
    const MapStop& stop = map.stops[i];
    line += i == 0 ? " " : ", ";
    const std::string what = printable_name(stop.name);
    switch (stop.kind) {
      case MapStop::Kind::texture:
        line += "no texture " + what + " (side" + (stop.count > 1 ? "s " : " ") +
                listed_numbers(stop.numbers, stop.count) + ")";
        break;
      case MapStop::Kind::flat:
        line += "no flat " + what + " (sector" + (stop.count > 1 ? "s " : " ") +
                listed_numbers(stop.numbers, stop.count) + ")";
        break;
      case MapStop::Kind::sky:
        line += "no sky texture " + what;
        break;
      case MapStop::Kind::sky_flat:
        line += "no sky flat " + what;
        break;
      case MapStop::Kind::border_flat:
        line += "no view border flat " + what + " (at a view smaller than the screen)";
        break;
      case MapStop::Kind::finale_flat:
        line += "no finale flat " + what + " (after the level)";
        break;
    }
  }
  if (map.stops.size() > kFaultNumbers) {
    line += " and " + std::to_string(map.stops.size() - kFaultNumbers) + " names more";
  }
  return line;
}

std::vector<std::string> map_words(const MapUses& uses) {
  constexpr std::string_view kWarning = "keldrave: warning: ";
  std::vector<std::string> lines;
  for (const MapReport& map : uses.maps()) {
    for (const std::string& fault : map.faults)
      lines.push_back(std::string(kWarning) + printable_name(map.found.name) + ": " + fault);
  }
  for (const MapReport& map : uses.maps()) {
    if (!map.stops.empty()) lines.push_back(std::string(kWarning) + stop_line(map));
  }
  return lines;
}

}  // namespace keldrave
