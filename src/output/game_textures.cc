/*
 * Flattens the game's checks into lists for output, where names, lumps and files are indexed by
 * patch number.
 */
#include "output/game_textures.h"

namespace keldrave {

GameTextureList game_textures(const GameChecks& game) {
  GameTextureList list;
  for (const CheckedTexture& texture : game.textures) {
    // The record keeps a pointer to the checked texture, so game has to outlive the list.
    list.textures.push_back({texture.name, texture.file, texture.definition_at,
                             texture.lump == TextureLump::texture1 ? "TEXTURE1" : "TEXTURE2", &texture});
  }
  list.names = game.patch_names();
  for (const std::optional<GamePatchLump>& lump : game.patch_lumps()) {
    // A missing lump still adds an entry, or later numbers would shift.
    list.lumps.push_back(lump ? PatchRecord{lump->offset, lump->size} : PatchRecord{});
    list.files.push_back(lump ? lump->file : GameTextureList::kNoFile);
  }
  return list;
}

}  // namespace keldrave
