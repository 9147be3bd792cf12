#include "checks/set_maps.h"

#include <array>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "checks/flat_table.h"
#include "checks/start_up_checks.h"
#include "checks/start_up_lists.h"
#include "io/work_limit.h"
#include "wad/map_data.h"
#include "wad/map_lumps.h"

namespace keldrave {
namespace {

constexpr LumpName kColormapStart = LumpName::of("C_START");
constexpr LumpName kColormapEnd = LumpName::of("C_END");
constexpr LumpName kAnimated = LumpName::of("ANIMATED");
constexpr LumpName kSwitches = LumpName::of("SWITCHES");
// A translucency map: 256 rows of 256 colours.
constexpr int32_t kTranslucencyMapBytes = 65536;
// Of Boom's ANIMATED and SWITCHES, at most this much is read.
constexpr int32_t kMaxListBytes = 1 << 20;

int episodes_of(GameMode mode) {
  switch (mode) {
    case GameMode::shareware:
      return 1;
    case GameMode::registered:
      return 3;
    case GameMode::ultimate:
    case GameMode::commercial:
      return 4;
  }
  return 1;
}

std::vector<uint8_t> lump_bytes(LoadedSet& set, const std::optional<SetLump>& lump, WorkLimit& work) {
  std::vector<uint8_t> bytes;
  if (!lump || lump->entry.size <= 0 || lump->entry.offset < 0) return bytes;
  const int32_t size = std::min(lump->entry.size, kMaxListBytes);
  if (!work.spend(static_cast<uint64_t>(size) * kReadByteUnits)) return bytes;
  set.reader(lump->file).read_up_to(lump->entry.offset, size, bytes);
  return bytes;
}

}  // namespace

MapUses read_set_maps(LoadedSet& set, const GameChecks& game, GameTarget target,
                      const std::function<void()>& poll) {
  WorkLimit work(check_work(set.bytes()), poll);
  std::vector<SetLump> lumps;
  set.scan([&](const SetLump& lump) {
    lumps.push_back(lump);
    return true;
  });
  std::vector<LumpName> lump_names;
  std::vector<LumpInSet> flat_lumps;
  lump_names.reserve(lumps.size());
  flat_lumps.reserve(lumps.size());
  GameNames names;
  std::unordered_map<uint64_t, int32_t> last_size;  // of each name as the game looks it up
  bool colormaps = false;
  for (const SetLump& lump : lumps) {
    const LumpName& name = lump.entry.name;
    lump_names.push_back(name);
    flat_lumps.push_back({name, lump.entry.size, lump.file});
    last_size[searched_name(name).key()] = lump.entry.size;
    if (searched_name(name) == kColormapEnd) colormaps = false;
    if (colormaps) names.colormaps.push_back(name);
    if (searched_name(name) == kColormapStart) colormaps = true;
  }
  for (const SetLump& lump : lumps) {
    if (lump.entry.size == kTranslucencyMapBytes &&
        last_size[searched_name(lump.entry.name).key()] == kTranslucencyMapBytes)
      names.translucency_maps.push_back(lump.entry.name);
  }
  const GameMode mode = game_mode_of(lump_names);
  std::vector<LumpName>().swap(lump_names);
  auto flats = std::make_shared<FlatTable>(FlatTable::of(flat_lumps, target));
  std::vector<LumpInSet>().swap(flat_lumps);

  // The game's textures by number, as far as its checks reached.
  std::vector<SetTexture> textures(game.texture_count);
  for (const CheckedTexture& texture : game.textures) {
    if (texture.number < textures.size() && texture.readable)
      textures[texture.number] = {texture.name, texture.file};
  }
  for (const SetTexture& texture : textures) names.textures.push_back(texture.name);

  // What the game sets up as it starts: Boom's lists from the set's
  // ANIMATED and SWITCHES, when it has them.
  StartUpLists lists{built_in_animations(), built_in_switches()};
  AnimatedLump animated;
  SwitchesLump switches;
  if (target == GameTarget::boom) {
    const std::array<LumpName, 2> wanted = {kAnimated, kSwitches};
    const std::vector<std::optional<SetLump>> found = set.last_of(wanted);
    if (found[0]) {
      animated = read_animated(lump_bytes(set, found[0], work));
      lists.animations = animated.animations;
      lists.animated_fault = animated.fault;
    }
    if (found[1]) {
      switches = read_switches(lump_bytes(set, found[1], work));
      lists.switches = switches.switches;
      lists.switches_fault = switches.fault;
    }
  }
  const StartUpChecks start_up = check_start_up(target, mode, textures, *flats, lists);
  for (size_t i = 0; i < start_up.texture_switch.size(); ++i) {
    if (start_up.texture_switch[i]) names.needed_texture_numbers.emplace_back(i, "switch");
  }
  for (size_t i = 0; i < start_up.texture_animation.size(); ++i) {
    if (start_up.texture_animation[i]) names.needed_texture_numbers.emplace_back(i, "animation");
  }
  for (size_t i = 0; i < start_up.flat_animation.size() && i < flats->range().size(); ++i) {
    if (start_up.flat_animation[i]) names.needed_flats.push_back({flats->range()[i].name, "animation"});
  }
  names.flat_found = [flats](const LumpName& name) { return flats->found(searched_name(name)); };

  const MapGame map_game{mode == GameMode::commercial, episodes_of(mode), target == GameTarget::boom};
  MapUses uses(map_game, std::move(names));
  for (const FoundMap& map : find_maps(lumps)) {
    if (poll) poll();
    if (map.format != MapFormat::doom) {
      uses.add(map, nullptr);
      continue;
    }
    const MapData data = read_doom_map(set.reader(map.file), map, work);
    uses.add(map, &data);
  }
  return uses;
}

}  // namespace keldrave
