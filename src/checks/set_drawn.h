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

// What read_set_maps() calls with each map to feed this: the findings of
// each playable map, from the textures its sides name as the game finds
// them (MapUses::side_textures()), and its sky's (the texture the game
// finds by the sky's name).
EachMap drawn_so_of_maps(DrawnSo& drawn);

// The kinds a target does not mend, in their order.
std::vector<DrawnKind> drawn_kinds(GameTarget target);

}  // namespace keldrave
