#include "checks/set_drawn.h"

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "checks/game_target.h"

namespace keldrave {

std::vector<TextureFaults> texture_faults(const GameChecks& game) {
  std::vector<TextureFaults> faults(game.textures.size());
  for (const CheckedTexture& texture : game.textures) {
    if (texture.number < faults.size() && texture.readable)
      faults[texture.number] = faults_of(texture.checks, texture.height);
  }
  return faults;
}

WallTexture wall_texture(const MapUses& uses, const GameChecks& game, const LumpName& name) {
  if (name.bytes[0] == '-') return {};
  const std::optional<size_t> number = uses.texture_number(name);
  if (!number || *number >= game.textures.size()) return {WallTexture::State::missing};
  const CheckedTexture& texture = game.textures[*number];
  return {WallTexture::State::found, *number, texture.width, texture.height};
}

EachMap drawn_so_of_maps(DrawnSo& drawn, const GameChecks& game) {
  // Each name as stored is looked up once: the maps name few textures, each
  // on many sides.
  struct Known {
    NameCache at;  // of each name as stored, its place in textures
    std::vector<WallTexture> textures;
  };
  auto known = std::make_shared<Known>();
  return [&drawn, &game, known](const MapUses& uses, size_t map, const MapData& data) {
    if (!uses.maps()[map].playable) return;
    drawn.add_map(map, data, [&](const LumpName& name) {
      uint64_t raw = 0;  // the 8 bytes as they lie, as the cache takes them
      std::memcpy(&raw, name.bytes.data(), sizeof raw);
      if (const int32_t* at = known->at.find(raw)) return known->textures[static_cast<size_t>(*at)];
      known->at.insert(raw, static_cast<int32_t>(known->textures.size()));
      WallTexture texture = wall_texture(uses, game, name);
      texture.faulty = drawn.faulty(texture.number);
      known->textures.push_back(texture);
      return known->textures.back();
    });
    if (const std::optional<LumpName>& sky = uses.maps()[map].sky)
      drawn.add_sky(map, data, wall_texture(uses, game, *sky));
  };
}

std::vector<DrawnKind> drawn_kinds(GameTarget target) {
  std::vector<DrawnKind> kinds;
  if (!target_mends(target, CheckKind::medusa)) kinds.push_back(DrawnKind::medusa);
  if (!target_mends(target, CheckKind::under_128)) kinds.push_back(DrawnKind::tutti_frutti);
  if (!target_mends(target, CheckKind::see_through)) kinds.push_back(DrawnKind::see_through);
  kinds.push_back(DrawnKind::hall_of_mirrors);
  return kinds;
}

}  // namespace keldrave
