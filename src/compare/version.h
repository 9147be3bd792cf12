// One version of a WAD's wall textures, as the game loads them from a set
// of files (wad/loaded_set.h): every texture the game's checks reach, the
// first of each name (the game takes the first), with its size, its patches,
// the digest of its pixels composed from the lumps the game draws, and the
// kinds of the game's rules found in it; its flats, each by the digest of
// the 4,096 bytes the game reads, with the kinds of start-up found in it;
// and the game's palette. Only one image is held at a time: image()
// composes a texture again, flat_image() reads a flat again.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "checks/flat_table.h"
#include "checks/game_checks.h"
#include "checks/game_target.h"
#include "compare/comparison.h"
#include "output/game_textures.h"
#include "picture/composition.h"
#include "picture/palette.h"
#include "wad/loaded_set.h"

namespace keldrave {

class VersionPatches;

class Version {
 public:
  // Reads the set's textures within this much work (in WorkBudget units),
  // with the kinds of the game's rules the target finds; poll is called as
  // the checks and the composition go. The set's game lumps are found here.
  Version(LoadedSet& set, uint64_t work, GameTarget target, const std::function<void()>& poll = {});
  ~Version();
  Version(const Version&) = delete;
  Version& operator=(const Version&) = delete;

  // In the game's order, each name once.
  const std::vector<TextureVersion>& textures() const { return textures_; }
  // The game's texture of each (its lump, definition and checks).
  const GameTexture& game_texture(size_t texture) const { return list_.textures[numbers_.at(texture)]; }
  const GameChecks& game() const { return game_; }
  // The first palette of the game's PLAYPAL; none when the set has none
  // whole.
  const std::optional<std::array<uint8_t, Palette::kBytes>>& palette() const { return palette_; }
  // Whether the work reached every texture (its checks, and its pixels).
  bool complete() const { return complete_; }
  // The texture composed again; none when it is not drawn.
  std::optional<IndexedImage> image(size_t texture);
  // The flats the game finds by name, as the target finds them, each name
  // once (the lump the game takes of it), as 64 by 64 pictures without
  // patches; and a flat's picture read again.
  const std::vector<TextureVersion>& flats() const { return flats_; }
  const Flat& flat(size_t flat) const { return flat_lumps_.at(flat); }
  // What the game's start-up finds in a flat, as the target finds it.
  const std::vector<StartUpFinding>& flat_findings(size_t flat) const { return flat_findings_.at(flat); }
  // How many textures the game loads, a name given twice counted twice.
  size_t game_texture_count() const { return list_.textures.size(); }
  std::optional<IndexedImage> flat_image(size_t flat);

 private:
  LoadedSet& set_;
  GameChecks game_;
  GameTextureList list_;
  std::vector<size_t> numbers_;  // of each texture, its place in list_
  std::vector<TextureVersion> textures_;
  std::vector<TextureVersion> flats_;
  std::vector<Flat> flat_lumps_;                            // of each flat
  std::vector<std::vector<StartUpFinding>> flat_findings_;  // of each flat
  std::optional<std::array<uint8_t, Palette::kBytes>> palette_;
  bool complete_ = true;
  std::unique_ptr<WorkBudget> budget_;
  std::unique_ptr<VersionPatches> patches_;
};

// The two versions compared: what changed (compare/comparison.h), and the
// pixels of each changed texture measured, one pair of images at a time.
Comparison compare_versions(Version& old_version, Version& new_version);

}  // namespace keldrave
