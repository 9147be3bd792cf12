// What the maps of the set use, as the listing gives it: the top-level
// "maps" (each map: "name", "file", "format" ("doom", "hexen" or "udmf"),
// "playable" (whether the game mode plays it by its name, and the target
// reads its format), "sky" (the texture the game sets for it; null when it
// is not played), "sides", "sectors", "stops" (the names that stop the game
// when it loads, each {"name", "kind" ("texture", "flat", "sky" or
// "sky-flat"), "numbers" (the sides or sectors that name it, the first 8),
// "count" (of them all)}) and "faults" (what is wrong with its data, in
// words)), and each texture's "uses": {"status": "used", "needed" or
// "unused", "why" (what needs it, when it is needed: "switch",
// "animation", "placeholder", "sky"; else null), "maps": {"MAP01":
// {"sides", "upper", "middle", "lower", "two_sided"}}} (a flat's: "sectors",
// "floor", "ceiling").
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "checks/map_uses.h"
#include "wad/lump_name.h"

namespace keldrave {

// The JSON of the maps array; files are the set's paths in load order.
std::string listed_maps(const MapUses& uses, const std::vector<std::string>& files);
// The JSON of a texture's uses, by its number in the game, and of a flat's.
std::string listed_texture_uses(const MapUses& uses, size_t number);
std::string listed_flat_uses(const MapUses& uses, const LumpName& name);

}  // namespace keldrave
