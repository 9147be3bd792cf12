// What standard error says of the game's checks: one warning of the
// textures on which the game stops, or does what is undefined
// (missing-patch, bad-patch-index, bad-directory, over-64k), each with what
// is wrong. The other kinds are for the page and the listing only.
#pragma once

#include <string>
#include <vector>

#include "checks/game_checks.h"

namespace keldrave {

// The warning's lines, none when no texture stops the game: the count of
// textures, then the textures, as many to a line as fit in 80 columns, on
// at most 8 lines, the eighth ending "and N more" when more are left.
std::vector<std::string> game_stop_words(const GameChecks& checks);

// One line when the checks' work ran out before the last texture the game
// loads; none otherwise.
std::vector<std::string> checks_cut_words(const GameChecks& checks);

}  // namespace keldrave
