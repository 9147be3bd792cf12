#include "checks/set_drawn.h"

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
  return [&drawn, &game](const MapUses& uses, size_t map, const MapData& data) {
    if (!uses.maps()[map].playable) return;
    drawn.add_map(map, data, [&](const LumpName& name) { return wall_texture(uses, game, name); });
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
