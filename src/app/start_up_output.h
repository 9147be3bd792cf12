// The game's start-up as the listing and the page show it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "checks/set_start_up.h"
#include "listing/listing.h"
#include "wad/loaded_set.h"

namespace keldrave {

// The listing's part of it: the target always; the rest when the set was
// checked.
ListedStartUp listed_start_up(const StartUp& start, const LoadedSet& set);

}  // namespace keldrave
