// With --no-index, the page, the PNG files and the listing show the game's
// textures over the loaded set in place of the index's: every texture the
// game's checks reached, TEXTURE1's then TEXTURE2's as the game numbers
// them, each read from the file that holds its texture lump, and each name
// of the game's PNAMES with the lump the game draws for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "checks/game_checks.h"
#include "patches/patch_record.h"
#include "wad/lump_name.h"

namespace keldrave {

struct GameTexture {
  LumpName name;              // its definition's; empty when the file does not hold it
  size_t file = 0;            // the file of the set whose texture lump holds it
  int32_t definition_at = 0;  // where its definition lies in that file
  std::string_view lump;      // "TEXTURE1" or "TEXTURE2"
  const CheckedTexture* checked = nullptr;
};

struct GameTextureList {
  static constexpr size_t kNoFile = static_cast<size_t>(-1);
  std::vector<GameTexture> textures;
  std::vector<LumpName> names;     // the game's PNAMES
  std::vector<PatchRecord> lumps;  // by number: the lump the game draws; 0, 0 where none
  std::vector<size_t> files;       // by number: the file of that lump; kNoFile where none
};

GameTextureList game_textures(const GameChecks& game);

}  // namespace keldrave
