/*
 * Counts, map by map, which textures and flats the sides and sectors name, and collects the
 * missing names the game would stop on. The constructor builds the name lookups and the list of
 * what the game needs whatever the maps hold. Each add() then counts one map and appends its
 * report, and the use lists refer to that report by its index in maps_. The status queries join
 * uses and needs, so their answers are final only after the last add(). Tables that serve a single
 * map are members reused by the next, and each is reset before or after use.
 */
#include "checks/map_uses.h"

#include <algorithm>
#include <bit>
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
constexpr int32_t kNoNumber = SideTextures::kMissing;      // the game has no texture of the name
constexpr int32_t kNotTexture = SideTextures::kNoTexture;  // the name begins with '-'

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
  // Outside Doom II only an eighth map has a finale flat: E2M8 gives SFLR6_1, while E2M7 and any
  // map of a fifth episode give none.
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

// Empty lists that outlive every caller, so that texture_uses() and flat_uses() can return a
// reference when nothing was counted.
const std::vector<std::pair<size_t, SideUses>> kNoSideUses;
const std::vector<std::pair<size_t, SectorUses>> kNoSectorUses;

// Only the presence of a key matters; the value is true throughout. Keys are made from
// searched_name(), and in() must make its key the same way or names would not meet.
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
  // The kind is part of the key, so one name missing both as a texture and as a flat makes two
  // stops. Without a place (a sky, say) the stop is recorded and its count stays 0.
  void note(MapStop::Kind kind, const LumpName& name, std::optional<size_t> where) {
    const LumpName key = searched_name(name);
    auto [it, added] = at_.try_emplace(std::make_pair(static_cast<int>(kind), key.key()), stops_.size());
    if (added) {
      // The name is kept in the spelling first met, though later spellings are matched to it
      // through searched_name().
      stops_.push_back({kind, name, {}, 0});
      last_.push_back(0);
    }
    MapStop& stop = stops_[it->second];
    if (!where) return;
    // Only the latest place is remembered, so callers must finish one side or sector before they
    // go on to the next. The test of count is needed because last_ starts at 0: without it, side 0
    // would look as if it had been noted already.
    if (stop.count > 0 && last_[it->second] == *where) return;
    last_[it->second] = *where;
    // The list of numbers stops growing at kFaultNumbers, while count goes on, so a report can
    // still tell how many there are.
    if (stop.numbers.size() < kFaultNumbers) stop.numbers.push_back(*where);
    ++stop.count;
  }
  // Empties stops_ but leaves at_ and last_ with their old indices, so nothing may be noted after
  // this.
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
    // For a name held by textures 3 and 7, Boom's table ends up with 7, since each assignment
    // replaces the one before; otherwise try_emplace keeps 3.
    if (game_.boom) {
      texture_numbers_[key] = i;
    } else {
      texture_numbers_.try_emplace(key, i);
    }
  }
  colormaps_ = name_set(names_.colormaps);
  translucency_maps_ = name_set(names_.translucency_maps);
  // The first reason given for a texture stays, because the later needs go in by try_emplace. This
  // entry is therefore made before them, and texture 0 remains "placeholder" even if it is also a
  // sky.
  if (!names_.textures.empty()) texture_needs_[0] = "placeholder";
  flat_needs_[searched_name(kSkyFlat).key()] = "sky";
  // This key is taken without searched_name(), so both constants must be spelled as that function
  // would leave them, or flat_status() would not find the entry.
  flat_needs_[(game_.commercial ? kCommercialBorder : kBorder).key()] = "view border";
  for (const GameNames::Need& need : names_.needed_textures) {
    // A needed name that no texture bears is passed over here and makes no stop.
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

// False also when no flat_found function was given. Callers that must tell "not found" from "not
// known" test names_.flat_found themselves.
bool MapUses::flat_found(const LumpName& name) const { return names_.flat_found && names_.flat_found(name); }

void MapUses::add(const FoundMap& map, const MapData* data) {
  MapReport report;
  report.found = map;
  const std::optional<MapNumber> number = map_number(searched_name(map.name));
  // The stored name must already equal its searched form for the map to be playable. Since this
  // also requires a number, the code under report.playable may dereference it without a test.
  if (map.format == MapFormat::doom && number && as_stored(map.name) == searched_name(map.name)) {
    if (game_.commercial) {
      // G_InitNew bounds the map only outside Doom II: -warp 33 plays MAP33.
      report.playable = number->episode == 0 && number->map >= 1;
    } else {
      // With game_.episodes at 3, E3M1 is playable and E4M1 is not.
      report.playable = number->episode >= 1 && number->episode <= game_.episodes && number->map >= 1;
    }
  }
  // The place this report will have once it is pushed at the end. The use lists store it, so
  // nothing may be added to maps_ in between.
  const size_t index = maps_.size();
  if (!map.misplaced.empty()) {
    report.faults.push_back(map.misplaced);
    // From here on, a texture or flat with neither use nor need is reported as unknown rather than
    // unused, for all maps together.
    all_read_ = false;
  }
  if (data != nullptr) {
    report.sides = data->side_count();
    report.sectors = data->sectors.size();
    for (const MapFault& fault : data->faults) {
      report.faults.push_back(fault_words(fault, *data));
      if (fault.kind == MapFault::Kind::out_of_work) all_read_ = false;
    }
    // Uses count even for a map that is not playable; only its stops are dropped afterwards. That
    // is why the stops of sky and flats are added later, under report.playable.
    add_sides(report, index, *data);
    add_sectors(report, index, *data);
    // A map the game never loads stops nothing.
    if (!report.playable) report.stops.clear();
  }
  if (report.playable) {
    Stops stops;
    std::vector<LumpName> skies;
    if (game_.commercial) {
      // SKY3 is looked up for every Doom II map, whichever sky is shown. MAP05 gives SKY3 and SKY1
      // and MAP15 gives SKY3 and SKY2, so both must exist; MAP25 gives SKY3 alone.
      skies.push_back(LumpName::of("SKY3"));
      if (number->map < 12) {
        skies.push_back(LumpName::of("SKY1"));
      } else if (number->map < 21) {
        skies.push_back(LumpName::of("SKY2"));
      }
    } else {
      skies.push_back(LumpName::of("SKY" + std::to_string(number->episode)));
    }
    // The sky shown is the last one pushed, so SKY3 has to go in first.
    report.sky = skies.back();
    const std::optional<LumpName> finale = finale_flat(game_.commercial, *number);
    if (finale) flat_needs_.try_emplace(finale->key(), "finale");
    // Boom draws its own flat for one it does not find (R_FlatNumForName).
    const bool flat_stops = !game_.boom && names_.flat_found;
    // These flats belong to no side or sector, hence no place is given. Where flats cannot be
    // looked up, flat_stops is false and none is called missing.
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

// Gives a texture's number, or one of the two negative marks. The key is the eight raw bytes, so
// two spellings of a name have an entry each with the same number. Misses are cached as well,
// which is sound because the texture names are settled in the constructor.
int32_t MapUses::cached_texture(uint64_t raw) {
  if (const int32_t* known = texture_cache_.find(raw)) return *known;
  LumpName name;
  std::memcpy(name.bytes.data(), &raw, sizeof raw);
  int32_t value = kNoNumber;
  // Tested before the lookup, so a name beginning with '-' means no texture even if a texture
  // bears that very name.
  if (name.bytes[0] == '-') {
    value = kNotTexture;
  } else if (std::optional<size_t> number = texture_number(name)) {
    value = static_cast<int32_t>(*number);
  }
  texture_cache_.insert(raw, value);
  return value;
}

SideTextures::Fields MapUses::fields_of(const DistinctSide& side) {
  SideTextures::Fields fields{};
  for (size_t f = 0; f < 3; ++f) {
    LumpName name;
    std::memcpy(name.bytes.data(), &side.raw[f], sizeof side.raw[f]);
    // Under Boom's lines of colormaps and translucency, a field may name
    // something other than a texture.
    const bool other =
        (side.type == kColormapLines && (searched_name(name) == kColormap || in(colormaps_, name))) ||
        (side.type == kTranslucentLines && f == SideTextures::kMiddle &&
         (searched_name(name) == kTranmap || in(translucency_maps_, name)));
    // A field that names a colormap or translucency map is treated like '-': it counts for no
    // texture and stops no level. It bypasses the cache, because the same bytes under another line
    // type may be a texture's name.
    fields[f] = other ? kNotTexture : cached_texture(side.raw[f]);
  }
  return fields;
}

size_t MapUses::distinct_slot(const DistinctSide& side) const {
  // The rotations make the order of the fields matter; with a plain xor, the same three names in
  // other fields would share a starting slot. The result is only where probing starts, and the
  // mask requires a table size that is a power of two.
  const uint64_t mixed = (side.raw[0] ^ std::rotl(side.raw[1], 21) ^ std::rotl(side.raw[2], 42) ^ side.type) *
                         0x9E3779B97F4A7C15ULL;
  return static_cast<size_t>(mixed >> 40) & (distinct_table_.size() - 1);
}

// Appends a three the caller has already failed to find, and returns its index. A table entry
// holds that index plus one, 0 meaning empty.
uint32_t MapUses::add_distinct(const DistinctSide& side) {
  // At most half the places are filled, so that a probe always meets an empty one. With 1024
  // places the 512th side still fits (512 * 2 = 1024), and the 513th doubles the table to 2048.
  if ((distinct_sides_.size() + 1) * 2 > distinct_table_.size()) {
    // Twice the places, and every three placed again.
    distinct_table_.assign(std::max<size_t>(1024, distinct_table_.size() * 2), 0);
    for (size_t at = 0; at < distinct_sides_.size(); ++at) {
      size_t i = distinct_slot(distinct_sides_[at]);
      while (distinct_table_[i] != 0) i = (i + 1) & (distinct_table_.size() - 1);
      distinct_table_[i] = static_cast<uint32_t>(at + 1);
    }
  }
  // The slot is worked out here and not taken from the caller's probe, since growing the table
  // moves the entries.
  size_t i = distinct_slot(side);
  while (distinct_table_[i] != 0) i = (i + 1) & (distinct_table_.size() - 1);
  distinct_sides_.push_back(side);
  distinct_table_[i] = static_cast<uint32_t>(distinct_sides_.size());
  return static_cast<uint32_t>(distinct_sides_.size() - 1);
}

void MapUses::add_sides(MapReport& report, size_t map, const MapData& data) {
  const size_t sides = data.side_count();
  two_sided_.assign(sides, 0);
  if (game_.boom) special_.assign(sides, 0);
  // A line makes its sides two-sided only if it has both. Side numbers past the end are ignored.
  // Where several lines share a front side, the last one with a special gives the side its type.
  for (const MapLine& line : data.lines) {
    if (line.front != kNoSide && line.back != kNoSide) {
      if (line.front < sides) two_sided_[line.front] = 1;
      if (line.back < sides) two_sided_[line.back] = 1;
    }
    if (game_.boom && line.front < sides && line.special != 0) special_[line.front] = line.special;
  }
  // The sides' distinct threes of names (and under Boom, their line's
  // type), each counted: the names are looked up once per three, not once
  // per side.
  distinct_sides_.clear();
  // The mask in distinct_slot() is size() - 1, so the table must not be empty at the first probe.
  if (distinct_table_.empty()) distinct_table_.resize(1024);
  // The table keeps the size an earlier map gave it, but its entries index distinct_sides_, just
  // cleared, and would point past its end if they stayed.
  std::fill(distinct_table_.begin(), distinct_table_.end(), 0);
  side_textures_.of_side.resize(sides);
  distinct_counts_.clear();
  distinct_two_sided_.clear();
  const uint8_t* record = data.side_bytes.data();
  for (size_t s = 0; s < sides; ++s, record += kSideBytes) {
    DistinctSide side;
    // Copied bytewise because a record need not be aligned. cached_texture() copies the value back
    // the same way, so the machine's byte order does not matter.
    std::memcpy(&side.raw[0], record + kSideUpperAt, sizeof side.raw[0]);
    std::memcpy(&side.raw[1], record + kSideMiddleAt, sizeof side.raw[1]);
    std::memcpy(&side.raw[2], record + kSideLowerAt, sizeof side.raw[2]);
    if (game_.boom) side.type = special_[s];
    // The place of these names, when met before.
    uint32_t place = 0;
    for (size_t i = distinct_slot(side);; i = (i + 1) & (distinct_table_.size() - 1)) {
      const uint32_t at = distinct_table_[i];
      if (at == 0) {
        place = add_distinct(side);
        // The two count vectors grow in step with distinct_sides_, so one place indexes all three.
        distinct_counts_.push_back(0);
        distinct_two_sided_.push_back(0);
        break;
      }
      const DistinctSide& met = distinct_sides_[at - 1];
      if (met.raw[0] == side.raw[0] && met.raw[1] == side.raw[1] && met.raw[2] == side.raw[2] &&
          met.type == side.type) {
        place = at - 1;
        break;
      }
    }
    // The side's link to its three; the second pass below goes through it to return from distinct
    // threes to single sides.
    side_textures_.of_side[s] = place;
    ++distinct_counts_[place];
    distinct_two_sided_[place] += two_sided_[s];
  }
  std::vector<SideTextures::Fields>& distinct = side_textures_.distinct;
  distinct.resize(distinct_sides_.size());
  bool stops_level = false;
  // One entry per texture number. The fields index it unchecked, which holds because
  // texture_number() gives indices into names_.textures.
  std::vector<SideUses> counts(names_.textures.size());
  for (size_t at = 0; at < distinct_sides_.size(); ++at) {
    const DistinctSide& side = distinct_sides_[at];
    const SideTextures::Fields& fields = distinct[at] = fields_of(side);
    const size_t side_count = distinct_counts_[at];
    const size_t two_sided = distinct_two_sided_[at];
    const std::array<size_t SideUses::*, 3> field_count = {&SideUses::upper, &SideUses::middle,
                                                           &SideUses::lower};
    for (size_t f = 0; f < 3; ++f) {
      if (fields[f] == kNoNumber) stops_level = true;
      // Both marks are negative, so this keeps them from being used as an index.
      if (fields[f] < 0) continue;
      SideUses& use = counts[static_cast<size_t>(fields[f])];
      // Take the three (A, A, B) on 10 sides, 4 of them two-sided. A gets upper 10 and middle 10,
      // but sides 10 and two_sided 4 only once; B gets lower 10, sides 10 and two_sided 4.
      use.*field_count[f] += side_count;
      // A side naming one texture in two fields counts once.
      if ((f >= 1 && fields[0] == fields[f]) || (f == 2 && fields[1] == fields[f])) continue;
      use.sides += side_count;
      use.two_sided += two_sided;
    }
  }
  for (size_t number = 0; number < counts.size(); ++number) {
    if (counts[number].sides != 0) texture_uses_[number].emplace_back(map, counts[number]);
  }
  // The slower pass by side runs only when some name was missing, and only when the texture list
  // is known, as otherwise every name would seem to be missing.
  if (!stops_level || !names_.textures_known) return;
  // The names that stop the level, side by side in order.
  Stops stops;
  // Goes by side and not by distinct three, because Stops needs the places in order and the report
  // gives side numbers.
  for (size_t s = 0; s < sides; ++s) {
    const DistinctSide& side = distinct_sides_[side_textures_.of_side[s]];
    const SideTextures::Fields& fields = distinct[side_textures_.of_side[s]];
    // Boom stops only on a name its lines of colormaps and translucency
    // look up (R_TextureNumForName); any other side's missing name is
    // drawn as no texture (R_SafeTextureNumForName).
    if (game_.boom && side.type != kColormapLines && side.type != kTranslucentLines) continue;
    for (size_t f = 0; f < 3; ++f) {
      if (fields[f] != kNoNumber) continue;
      LumpName name;
      std::memcpy(name.bytes.data(), &side.raw[f], sizeof side.raw[f]);
      stops.note(MapStop::Kind::texture, name, s);
    }
  }
  for (MapStop& stop : stops.take()) report.stops.push_back(std::move(stop));
}

// Gives a flat a dense slot that lasts across maps, or kNoNumber. Spellings that are searched
// alike share a slot, and flat_keys_ leads from the slot back to the key.
int32_t MapUses::cached_flat(const LumpName& name) {
  uint64_t raw = 0;
  std::memcpy(&raw, name.bytes.data(), sizeof raw);
  if (const int32_t* known = flat_cache_.find(raw)) return *known;
  int32_t value = kNoNumber;
  // Without a flat_found function every name is taken as found, so uses are still counted when it
  // is unknown which flats exist.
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
    // The 0 covers missing names, whose mark is negative. A floor in slot 7 with a missing ceiling
    // needs 8 entries; two missing flats need 1.
    const size_t needed = static_cast<size_t>(std::max({floor, ceiling, 0})) + 1;
    if (needed > sector_counts_.size()) sector_counts_.resize(needed);
    // The floor goes first: the ceiling's turn relies on the sector being counted already when
    // both name the same flat.
    for (const bool is_floor : {true, false}) {
      const int32_t flat = is_floor ? floor : ceiling;
      if (flat == kNoNumber) {
        // Boom draws its own flat for a name it does not find.
        if (!game_.boom) stops.note(MapStop::Kind::flat, is_floor ? sector.floor : sector.ceiling, s);
        continue;
      }
      SectorUses& use = sector_counts_[static_cast<size_t>(flat)];
      // A count of 0 marks a flat not yet met in this map, which holds only because every entry
      // touched is cleared again at the end.
      if (use.sectors == 0) touched.push_back(static_cast<uint32_t>(flat));
      ++(is_floor ? use.floor : use.ceiling);
      // A sector with one flat above and below adds 1 to floor, 1 to ceiling and 1 to sectors.
      if (is_floor || flat != floor) ++use.sectors;
    }
  }
  for (uint32_t flat : touched) {
    flat_uses_[flat_keys_[flat]].emplace_back(map, sector_counts_[flat]);
    // Clears just the entries this map used, so the cost follows the map's own flats and not all
    // the flats met so far.
    sector_counts_[flat] = {};
  }
  for (MapStop& stop : stops.take()) report.stops.push_back(std::move(stop));
}

size_t MapUses::stopping() const {
  return static_cast<size_t>(
      std::count_if(maps_.begin(), maps_.end(), [](const MapReport& map) { return !map.stops.empty(); }));
}

// Use comes before need, so a sky texture that some side also names is "used". Absence proves
// "unused" only if every map was read in full.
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

// The reason is given whatever the status is: a texture that sides use may have one too. Empty
// when there is none.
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
  // Both arms are const lvalues of one type, so the reference is to the stored list itself and not
  // to a temporary copy. A later add() may lengthen that list.
  return it == texture_uses_.end() ? kNoSideUses : it->second;
}

const std::vector<std::pair<size_t, SectorUses>>& MapUses::flat_uses(const LumpName& name) const {
  auto it = flat_uses_.find(searched_name(name).key());
  return it == flat_uses_.end() ? kNoSectorUses : it->second;
}

// Meant for a map with at least one stop; with none, the line would end at the colon.
std::string stop_line(const MapReport& map) {
  const std::string name = printable_name(map.found.name);
  std::string line = name + ": the game stops when " + name + " loads:";
  for (size_t i = 0; i < map.stops.size() && i < kFaultNumbers; ++i) {
    const MapStop& stop = map.stops[i];
    line += i == 0 ? " " : ", ";
    // A field of eight zero bytes is looked up as any name is, and not found.
    const std::string what = stop.name == LumpName{} ? "of an empty name" : printable_name(stop.name);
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
  // Counts the names left out, not the sides or sectors behind them.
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
  // A second pass, so that the faults of all maps come before the first line about a stop.
  for (const MapReport& map : uses.maps()) {
    if (!map.stops.empty()) lines.push_back(std::string(kWarning) + stop_line(map));
  }
  return lines;
}

}  // namespace keldrave
