// The one way a run ends early: thrown where the run stops, caught only by
// the run function, which returns its status.
#pragma once

namespace keldrave {

struct Stop {
  int status;
};

}  // namespace keldrave
