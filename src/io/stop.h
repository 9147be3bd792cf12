// The ways a run ends early: thrown where the run stops, caught only by the
// run function, which returns the status and explains the stop.
#pragma once

#include <optional>
#include <string>

#include "io/failure.h"
#include "io/place.h"

namespace keldrave {

struct Stop {
  int status = 0;
  // The failure that a runtime-error report named, and the place the report
  // gave; none for the keyboard interrupt and the stops that the run makes
  // itself.
  std::optional<Failure> failure;
  std::optional<Place> place;
};

// The input cannot deliver what it points to. Thrown once the records
// written before it are out, for the run to write its read error.
struct Unreadable {
  std::string what;  // what was being read, and why it does not fit
  std::string hint;  // the user's next step, when it is clear; or empty
  // Said before what: the cause behind it when it is clear, such as a file
  // cut short; or empty.
  std::string cause;
};

}  // namespace keldrave
