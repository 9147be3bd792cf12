// Where the maps draw a texture so that its faults show, as the listing
// gives it: each texture's "drawn", {"medusa": [...], "tutti-frutti": [...],
// "see-through": [...], "hall-of-mirrors": [...]} (the kinds the target
// does not mend), each finding {"map", "line", "side" ("front" or "back"),
// "part" ("upper", "middle" or "lower")}, or of a map's sky {"map", "part":
// "sky"}, with "columns" (medusa, see-through) or "rows" (tutti-frutti) as
// [first, last] pairs, at most kFindingRanges of them, then "more_ranges":
// how many more; and the
// top-level "drawn_without_texture": the hall-of-mirrors findings of parts
// that name no texture ('-').
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "checks/drawn_so.h"
#include "checks/map_uses.h"

namespace keldrave {

std::string listed_drawn(const DrawnSo& drawn, const MapUses& uses, size_t number,
                         const std::vector<DrawnKind>& kinds);
std::string listed_drawn_without_texture(const DrawnSo& drawn, const MapUses& uses);

}  // namespace keldrave
