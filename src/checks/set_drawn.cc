/*
 * Feeds a DrawnSo map by map: the callback passes on each playable map's side textures and its
 * sky, while the faults are laid out by texture number and the target settles which kinds of fault
 * are listed.
 */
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
    // A texture that is unreadable or numbered past the list leaves its entry at the default, so
    // the list still has one entry per texture.
    if (texture.number < faults.size() && texture.readable)
      faults[texture.number] = faults_of(texture.checks, texture.width, texture.height);
  }
  return faults;
}

EachMap drawn_so_of_maps(DrawnSo& drawn) {
  // The callback keeps a reference to drawn, so drawn must outlive it.
  return [&drawn](const MapUses& uses, size_t map, const MapData& data) {
    if (!uses.maps()[map].playable) return;
    drawn.add_map(map, data, uses.side_textures());
    if (const std::optional<LumpName>& sky = uses.maps()[map].sky) {
      const std::optional<size_t> number = uses.texture_number(*sky);
      drawn.add_sky(map, data,
                    number ? WallTexture{WallTexture::State::found, *number}
                           : WallTexture{WallTexture::State::missing});
    }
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
