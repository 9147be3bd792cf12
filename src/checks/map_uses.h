// What the maps of the set use, and what stops a level when it loads.
//
// When the game loads a level it looks up every side's upper, middle and
// lower texture in its texture list (P_LoadSideDefs, R_TextureNumForName:
// a name not there stops the game; one that begins with '-' is no texture,
// as only its first character is tested), every sector's floor and ceiling
// flat (P_LoadSectors, R_FlatNumForName: a name the target does not find
// stops it, "-" as well, which is a flat's name like any other), the sky
// flat F_SKY1 and the level's sky texture (G_InitNew and G_DoLoadLevel).
// Every side of SIDEDEFS is looked up, whether a line uses it or not.
//
// The sky of a level is the one the game sets when a game starts at it
// (G_InitNew; G_DoLoadLevel sets it again on every level of Doom II): Doom
// and Ultimate Doom by episode, SKY1 to SKY4; Doom II by map, SKY1 below
// 12, SKY2 below 21, else SKY3, and SKY3 is looked up first on every map,
// so each Doom II level needs it too. The 1994 game keeps an episode's sky
// from level to level, and each level here is taken with the sky of its own
// episode or number, as a game started there has it.
//
// Under Boom, a side whose line (the last line in order of which it is the
// front side, with a special) is of type 242 names colormaps in its three
// fields, and one of type 260 names a translucency map in its middle field
// (P_LoadSideDefs2): a field that names a colormap (COLORMAP, or a lump
// between C_START and C_END), or TRANMAP, or a lump of 65,536 bytes, is no
// texture; any other name there is looked up as a texture, and one not
// found stops the game. A side of any other line has a name Boom does not
// find drawn as no texture (R_SafeTextureNumForName), and so has a flat it
// does not find, F_SKY1 too (R_FlatNumForName): neither stops it.
//
// Each texture and flat is then used (by a map, counted per map), needed by
// the game whatever the maps (the switches, the animations' frames, the
// placeholder texture 0, the skies and F_SKY1, fed in by the caller but for
// the last three), or unused: a modder may remove what is unused and the
// game still starts and loads every level. When a map could not be read,
// what no map read uses is unknown, never unused.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "checks/side_textures.h"
#include "wad/lump_name.h"
#include "wad/map_data.h"
#include "wad/map_lumps.h"

namespace keldrave {

// What decides how the maps are played: the game mode (Doom II, or how many
// episodes) and the target (the 1994 game, or Boom).
struct MapGame {
  bool commercial = false;  // Doom II and Final Doom: the maps are MAPxx
  int episodes = 1;         // of the other games: 1 shareware, 3 registered, 4 Ultimate
  bool boom = false;
};

// The lists the game holds when the levels load.
struct GameNames {
  // The game's textures in their numbers' order (TEXTURE1's, then
  // TEXTURE2's): the first is texture 0. Of textures of one name, the game
  // finds the first (Boom's hash, the last).
  std::vector<LumpName> textures;
  // Whether the list is whole: when the game's checks did not reach every
  // texture, a name not in it is not said to stop a level.
  bool textures_known = true;
  // Whether the target finds a flat of this name (R_FlatNumForName): the
  // 1994 game finds any lump of the set, Boom only those in the flats'
  // ranges. None where the set has no flats to find them in (a pack
  // without its IWAD): the flats' names are then counted, not checked.
  std::function<bool(const LumpName&)> flat_found;
  // Boom's colormaps (between C_START and C_END) and the lumps whose last
  // of the name is 65,536 bytes long, for lines of types 242 and 260.
  std::vector<LumpName> colormaps;
  std::vector<LumpName> translucency_maps;
  // What the game needs whatever the maps, besides the placeholder, the
  // skies and F_SKY1: every switch texture of the game mode, every frame of
  // each animation whose first frame it has.
  struct Need {
    LumpName name;
    std::string why;  // "switch", "animation"
  };
  std::vector<Need> needed_textures;
  std::vector<Need> needed_flats;
  // The same of textures by their number, where names may be shadowed.
  std::vector<std::pair<size_t, std::string>> needed_texture_numbers;
};

// A name that stops a level, and where: the sides or sectors that name it
// (the first kFaultNumbers and a count), or none for the sky, F_SKY1 and
// the flats the 1994 game draws by name (W_CacheLumpName): the view's
// border as the level is first drawn at a view smaller than the screen, and
// the text screen after the level.
struct MapStop {
  enum class Kind { texture, flat, sky, sky_flat, border_flat, finale_flat };
  Kind kind = Kind::texture;
  LumpName name;
  std::vector<size_t> numbers;
  size_t count = 0;
};

struct MapReport {
  FoundMap found;
  bool playable = false;        // the game mode plays it, by its name
  std::optional<LumpName> sky;  // of a playable map
  size_t sides = 0;
  size_t sectors = 0;
  std::vector<MapStop> stops;
  std::vector<std::string> faults;  // in words
};

// How one map names a texture or a flat.
struct SideUses {
  size_t sides = 0;  // that name it in any field
  size_t upper = 0;
  size_t middle = 0;
  size_t lower = 0;
  size_t two_sided = 0;  // of those sides, on lines with a back side
};
struct SectorUses {
  size_t sectors = 0;
  size_t floor = 0;
  size_t ceiling = 0;
};

// The names met, each with a number: an open table of the 8 bytes of each,
// as a side or sector stores them (sides name the same few hundred names
// thousands of times over).
class NameCache {
 public:
  const int32_t* find(uint64_t key) const {
    if (slots_.empty()) return nullptr;
    for (size_t i = slot_of(key);; i = (i + 1) & (slots_.size() - 1)) {
      if (!slots_[i].used) return nullptr;
      if (slots_[i].key == key) return &slots_[i].value;
    }
  }
  void insert(uint64_t key, int32_t value) {
    if ((count_ + 1) * 2 > slots_.size()) grow();
    size_t i = slot_of(key);
    while (slots_[i].used) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = {key, value, true};
    ++count_;
  }

 private:
  struct Slot {
    uint64_t key = 0;
    int32_t value = 0;
    bool used = false;
  };
  size_t slot_of(uint64_t key) const {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ULL) >> 32) & (slots_.size() - 1);
  }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
    count_ = 0;
    for (const Slot& slot : old) {
      if (slot.used) insert(slot.key, slot.value);
    }
  }
  std::vector<Slot> slots_;
  size_t count_ = 0;
};

enum class UseStatus { used, needed, unused, unknown };
const char* status_name(UseStatus status);

class MapUses {
 public:
  MapUses(MapGame game, GameNames names);

  // Adds a map: a Doom-format map with its data, read; any other alone.
  void add(const FoundMap& map, const MapData* data);
  // The textures the sides of the Doom-format map added last name.
  const SideTextures& side_textures() const { return side_textures_; }

  const std::vector<MapReport>& maps() const { return maps_; }
  // How many maps would stop the game when they load.
  size_t stopping() const;
  // Whether every Doom-format map was read whole (none ran out of work).
  bool all_read() const { return all_read_; }

  // Of the game's texture of this number, and of a flat by name.
  UseStatus texture_status(size_t number) const;
  UseStatus flat_status(const LumpName& name) const;
  // Why a texture or flat is needed, when it is: "switch", "sky", ...
  std::string texture_need(size_t number) const;
  std::string flat_need(const LumpName& name) const;
  // Per map, in the order of maps(): the maps that name it.
  const std::vector<std::pair<size_t, SideUses>>& texture_uses(size_t number) const;
  const std::vector<std::pair<size_t, SectorUses>>& flat_uses(const LumpName& name) const;

  // The texture number the game finds for a name; none when it has none.
  std::optional<size_t> texture_number(const LumpName& name) const;

 private:
  void add_sides(MapReport& report, size_t map, const MapData& data);
  // The number of the texture a side's field names, its 8 bytes as they lie
  // in the record, from a cache of the names met: -1 when the game has
  // none, -2 for a name beginning with '-'.
  int32_t cached_texture(uint64_t raw);
  // A side's three names as they lie in its record, and under Boom its
  // line's type.
  struct DistinctSide {
    std::array<uint64_t, 3> raw{};
    uint64_t type = 0;
  };
  // The texture numbers of a side's three fields.
  SideTextures::Fields fields_of(const DistinctSide& side);
  // Where the side's three names are looked for in distinct_table_.
  size_t distinct_slot(const DistinctSide& side) const;
  // Adds the side's three names to distinct_sides_, new: their place.
  uint32_t add_distinct(const DistinctSide& side);
  // A sector's flat, as cached_texture() finds a texture: its place in
  // flat_keys_, or -1 when the target finds none.
  int32_t cached_flat(const LumpName& name);
  void add_sectors(MapReport& report, size_t map, const MapData& data);
  bool flat_found(const LumpName& name) const;

  MapGame game_;
  GameNames names_;
  std::unordered_map<uint64_t, size_t> texture_numbers_;  // by searched name
  NameCache texture_cache_;                               // by the name as stored
  std::vector<uint8_t> two_sided_;                        // of the map being added, by side
  std::vector<uint16_t> special_;                         // of the map being added, by side: its line's type
  std::vector<DistinctSide> distinct_sides_;              // of the map being added
  std::vector<uint32_t> distinct_table_;                  // their places (from 1; 0 is none) by their names
  std::vector<uint32_t> distinct_counts_;                 // of each, the sides that name it
  std::vector<uint32_t> distinct_two_sided_;              // and of those, the sides of lines with a back side
  SideTextures side_textures_;                            // of the map added last
  NameCache flat_cache_;
  std::unordered_map<uint64_t, int32_t> flat_slots_;  // by searched name: the place in flat_keys_
  std::vector<uint64_t> flat_keys_;                   // the searched names of the flats met
  std::vector<SectorUses> sector_counts_;             // of the map being added, by that place
  std::unordered_map<uint64_t, bool> flats_;          // the names found
  std::unordered_map<uint64_t, bool> colormaps_;
  std::unordered_map<uint64_t, bool> translucency_maps_;
  std::vector<MapReport> maps_;
  std::unordered_map<size_t, std::vector<std::pair<size_t, SideUses>>> texture_uses_;   // by number
  std::unordered_map<uint64_t, std::vector<std::pair<size_t, SectorUses>>> flat_uses_;  // by name
  std::unordered_map<size_t, std::string> texture_needs_;
  std::unordered_map<uint64_t, std::string> flat_needs_;
  bool all_read_ = true;
};

// A map's stops in one line for standard error: "MAP12: the game stops when
// MAP12 loads: no texture BADWALL (sides 3, 9), no sky texture SKY2"; at most
// kFaultNumbers names, then a count.
std::string stop_line(const MapReport& map);

// Standard error's lines of the maps: a warning for each fault of a map's
// data ("keldrave: warning: MAP03: SIDEDEFS holds ..."), then one for each
// map that would stop the game.
std::vector<std::string> map_words(const MapUses& uses);

}  // namespace keldrave
