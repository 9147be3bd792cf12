/*
 * Gathers the names the game's lists give and weighs each map of the set against them. The
 * directory is scanned once into a list of lumps, from which colormaps, translucency maps and
 * later the maps themselves are picked. The names then move into a MapUses, and each map is read
 * into one shared MapData, added to the uses and handed to the callback. The callback must
 * therefore take what it needs before it returns, as the next map reuses the buffers.
 */
#include "checks/set_maps.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "checks/flat_table.h"
#include "checks/start_up_checks.h"
#include "io/work_limit.h"
#include "wad/map_data.h"
#include "wad/map_lumps.h"

namespace keldrave {
namespace {

constexpr LumpName kColormapStart = LumpName::of("C_START");
constexpr LumpName kColormapEnd = LumpName::of("C_END");
// A translucency map: 256 rows of 256 colours.
constexpr int32_t kTranslucencyMapBytes = 65536;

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

}  // namespace

MapUses read_set_maps(LoadedSet& set, const GameChecks& game, const StartUp& start_up,
                      const std::function<void()>& poll, const EachMap& each_map) {
  WorkLimit work(check_work(set.bytes()), poll);
  std::vector<SetLump> lumps;
  set.scan([&](const SetLump& lump) {
    lumps.push_back(lump);
    return true;
  });
  GameNames names;
  std::unordered_map<uint64_t, int32_t> last_size;  // of each name as the game looks it up
  bool colormaps = false;
  for (const SetLump& lump : lumps) {
    const LumpName name = searched_name(lump.entry.name);
    last_size[name.key()] = lump.entry.size;
    // The end is tested before the push and the start after it, which keeps both markers out:
    // C_START, RED, C_END gives only RED.
    if (name == kColormapEnd) colormaps = false;
    if (colormaps) names.colormaps.push_back(lump.entry.name);
    if (name == kColormapStart) colormaps = true;
  }
  // This needs a second pass, as last_size holds the last lump of each name only once all have
  // been seen. A name counts only if that last lump has the size too.
  for (const SetLump& lump : lumps) {
    if (lump.entry.size == kTranslucencyMapBytes &&
        last_size[searched_name(lump.entry.name).key()] == kTranslucencyMapBytes)
      names.translucency_maps.push_back(lump.entry.name);
  }

  // The game's textures by number, as far as its checks reached.
  names.textures.resize(game.texture_count);
  for (const CheckedTexture& texture : game.textures) {
    if (texture.number < names.textures.size() && texture.readable)
      names.textures[texture.number] = texture.name;
  }
  names.textures_known = game.complete;
  const StartUpChecks& checks = start_up.checks;
  for (size_t i = 0; i < checks.texture_switch.size(); ++i) {
    if (checks.texture_switch[i]) names.needed_texture_numbers.emplace_back(i, "switch");
  }
  for (size_t i = 0; i < checks.texture_animation.size(); ++i) {
    if (checks.texture_animation[i]) names.needed_texture_numbers.emplace_back(i, "animation");
  }
  const std::vector<Flat>& range = start_up.flats.range();
  for (size_t i = 0; i < checks.flat_animation.size() && i < range.size(); ++i) {
    if (checks.flat_animation[i]) names.needed_flats.push_back({range[i].name, "animation"});
  }
  if (start_up.applies) {
    // The function kept in names points into start_up, so start_up must outlive its use by the
    // MapUses.
    const FlatTable* flats = &start_up.flats;
    names.flat_found = [flats](const LumpName& name) { return flats->found(searched_name(name)); };
  }

  const GameMode mode = start_up.mode;
  const MapGame map_game{mode == GameMode::commercial, episodes_of(mode),
                         start_up.target == GameTarget::boom};
  MapUses uses(map_game, std::move(names));
  MapData data;  // its buffers serve every map in turn
  data.signed_sides = start_up.target != GameTarget::boom;
  for (const FoundMap& map : find_maps(lumps)) {
    if (poll) poll();
    if (map.format != MapFormat::doom || !map.misplaced.empty()) {
      uses.add(map, nullptr);
      continue;
    }
    read_doom_map(set.reader(map.file), map, work, data, static_cast<bool>(each_map));
    // The map is added before the callback runs, since the callback looks it up in maps() by the
    // last place.
    uses.add(map, &data);
    if (each_map) each_map(uses, uses.maps().size() - 1, data);
  }
  return uses;
}

}  // namespace keldrave
