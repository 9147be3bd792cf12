// Which game a set is checked for, and which of its modes the set is.
//
// The target is the engine whose start-up rules apply: the game of 1994
// (linuxdoom-1.10, the default) or Boom as the PrBoom+ and dsda-doom ports
// keep it at complevel 9. The mode is what the game makes of its IWAD: it
// decides which switches it sets up.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "wad/lump_name.h"

namespace keldrave {

enum class Target : uint8_t { vanilla, boom };

// "vanilla" or "boom", as --target takes it and the listing gives it.
std::string_view target_name(Target target);
// The target of a name as --target takes it, or none.
std::optional<Target> target_named(std::string_view name);

enum class GameMode : uint8_t { shareware, registered, ultimate, commercial };

// "shareware", "registered", "ultimate" or "commercial".
std::string_view game_mode_name(GameMode mode);

// The mode of a set whose directories hold lumps of these names, in any
// order: a map MAP01 makes it commercial, else E4M1 Ultimate, else E2M1
// registered, else shareware. Names are compared as stored, in upper case
// as the game names its maps.
GameMode game_mode_of(std::span<const LumpName> names);

// Up to which episode of the switch list the game sets switches up: 1 for
// shareware, 2 for the registered and Ultimate games, 3 for commercial.
// (linuxdoom-1.10 leaves Ultimate at 1, a fault of that release alone: the
// game as shipped, and Boom, take 2.)
int switch_episode(GameMode mode);

}  // namespace keldrave
