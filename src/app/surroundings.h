// What a run makes sure of before it writes anything: that standard output
// and standard error go neither to the WAD nor to one of the run's output
// files. (The lock of the output folder is io/folder_lock.h.)
#pragma once

#include <string>
#include <vector>

#include "io/place.h"
#include "io/runtime.h"

namespace keldrave {

// Ends the run before anything is written when standard output or standard
// error goes to the WAD at wad_path or to one of the output files: exit
// status kFileInUse, nothing on such a stream, and on the other one what it
// says of a stop: standard output the runtime-error report at this place,
// standard error what standard output goes to.
void refuse_shared_streams(Runtime& runtime, Place place, const std::string& wad_path,
                           const std::vector<std::string>& outputs);

}  // namespace keldrave
