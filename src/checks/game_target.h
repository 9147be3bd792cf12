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

#include "checks/game_checks.h"
#include "checks/texture_checks.h"
#include "wad/lump_name.h"

namespace keldrave {

enum class GameTarget : uint8_t { vanilla, boom };

// "vanilla" or "boom", as --target takes it and the listing gives it.
std::string_view target_name(GameTarget target);
// The target of a name as --target takes it, or none.
std::optional<GameTarget> target_named(std::string_view name);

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

// Whether the target draws a texture of the kind right, so that the kind is
// not reported for it. Boom's ports compose every wall texture whole before
// drawing it, from each of its patches, in memory of any size, and draw
// walls from that picture alone (r_patch.c, createTextureCompositePatch;
// r_segs.c): medusa, over-64k, column-offset-wraps and lump-number-wraps
// are mended, and a tall patch's posts are read as DeePsea's tall patches
// are (tall-patch). They draw a column of any height whole (r_drawcolumn.inl,
// "the Tutti-Frutti fix"): under-128 and taller-than-128. The rest they keep,
// by their own words ("the original renderer had several bugs which we
// reproduce here": y-origin-ignored, post-shift), or as the game does.
bool target_mends(GameTarget target, CheckKind kind);
// The checks with every kind the target mends left out of each texture.
void leave_out_mended(GameTarget target, GameChecks& checks);

}  // namespace keldrave
