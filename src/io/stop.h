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
// written before it are out, for the run to write its read error and say
// the stop on standard error: "W: what", or "W what" for a fact of the file
// itself, after "W: cause" when there is one.
struct Unreadable {
  std::string what;      // what was being read, and why it does not fit
  bool of_file = false;  // what is said of the file itself: "has no lump named TEXTURE1"
  std::string hint;      // the user's next step, when it is clear; or empty
  // Said before what: the cause behind it when it is clear, such as a file
  // cut short; or empty.
  std::string cause;
  // The failure the words name: the failed read that the stop is about; or,
  // when its read did not fail, the failure pending when the run stopped
  // (Runtime::stop_unreadable() sets it); none when neither.
  std::optional<Failure> failure;
  // The file of the set it is in, when the stop is not about the WAD; or
  // empty.
  std::string file;
};

}  // namespace keldrave
