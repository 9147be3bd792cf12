// The game's start-up over the loaded set: its mode, its flats as the
// target finds them, and its animations and switches checked against the
// textures the game loads.
#pragma once

#include <optional>
#include <string>

#include "checks/flat_table.h"
#include "checks/game_checks.h"
#include "checks/game_target.h"
#include "checks/start_up_checks.h"
#include "wad/loaded_set.h"

namespace keldrave {

struct StartUp {
  GameTarget target = GameTarget::vanilla;
  GameMode mode = GameMode::shareware;
  // Whether the set is one the game starts from: it has flats (an F_START
  // or FF_START). Without, it is a pack the game needs another file for (a
  // texture PWAD without its IWAD), and nothing is checked.
  bool applies = false;
  FlatTable flats;
  StartUpChecks checks;
  // Whether the animations and switches were checked: the game's checks
  // reached every texture the game loads (a texture they did not reach
  // would be taken for a missing one).
  bool textures_checked = false;
  // Boom: the entries of the set's directory of the ANIMATED and SWITCHES
  // lumps read; none where the port's own apply.
  std::optional<size_t> animated_lump;
  std::optional<size_t> switches_lump;
};

// One scan of the set's directories, and a read of Boom's two lumps when
// the set has them. A failed read is left pending, as the set's readers do.
StartUp check_set_start_up(LoadedSet& set, const GameChecks& game, GameTarget target);

// "FIRST..LAST" of an animation the game sets up, and of the animation whose
// frame the texture (or the flat of the range) of this number is; none when
// it is no frame.
std::string animation_span(const Animation& animation);
std::optional<std::string> texture_animation(const StartUp& start, size_t number);
std::optional<std::string> flat_animation(const StartUp& start, int number);
// "OFF/ON" of the switch whose texture the texture of this number is.
std::optional<std::string> texture_switch(const StartUp& start, size_t number);

}  // namespace keldrave
