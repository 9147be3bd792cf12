// The maps of a loaded set, read and weighed against the game's lists: the
// textures the game's checks found (their numbers as the game gives them),
// the target's flats, and what the game sets up as it starts (the switches
// of its mode, the frames of its animations), which it needs whatever the
// maps. The maps are read only when a page, a listing or PNG files are
// asked for; their reads are bounded by their own limit of work.
#pragma once

#include <functional>

#include "checks/game_checks.h"
#include "checks/game_target.h"
#include "checks/map_uses.h"
#include "checks/set_start_up.h"
#include "wad/loaded_set.h"
#include "wad/map_data.h"

namespace keldrave {

// Called with each Doom-format map as it is read: the uses so far, the
// map's place in their maps(), and its data, vertexes and all.
using EachMap = std::function<void(const MapUses& uses, size_t map, const MapData& data)>;

// With the start-up the run checked over the same set (its mode, its flats,
// what it sets up). A set the game does not start from (no flats: a pack
// without its IWAD) has its flats' names counted, not checked; so have the
// textures when the game's checks did not reach them all. poll is called
// between maps and at least once every kLookUnits units.
MapUses read_set_maps(LoadedSet& set, const GameChecks& game, const StartUp& start_up,
                      const std::function<void()>& poll = {}, const EachMap& each_map = {});

}  // namespace keldrave
