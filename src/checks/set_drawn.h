// Where the maps of a loaded set draw the game's textures so that their
// faults show (checks/drawn_so.h), read map by map as the maps are read
// (checks/set_maps.h), of the maps the game mode plays.
#pragma once

#include <vector>

#include "checks/drawn_so.h"
#include "checks/game_checks.h"
#include "checks/map_uses.h"
#include "checks/set_maps.h"

namespace keldrave {

// The faults of the game's textures, by number, as its checks found them
// (under Boom, without the kinds it mends).
std::vector<TextureFaults> texture_faults(const GameChecks& game);

// A side's name for a texture as the game finds it: '-' (its first byte) is
// none, a name the game's list lacks is missing, else the game's number of
// it, with its size.
WallTexture wall_texture(const MapUses& uses, const GameChecks& game, const LumpName& name);

// What read_set_maps() calls with each map to feed this: the findings of
// each playable map, its sky's among them (the texture the game finds by
// the sky's name).
EachMap drawn_so_of_maps(DrawnSo& drawn, const GameChecks& game);

// The kinds a target does not mend, in their order.
std::vector<DrawnKind> drawn_kinds(GameTarget target);

}  // namespace keldrave
