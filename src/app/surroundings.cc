#include "app/surroundings.h"

#include <optional>

#include "app/explain.h"
#include "fs/error_code.h"

namespace keldrave {
namespace {

// What a stream goes to that the run must not write on it, in words; none
// when it may write.
std::optional<std::string> refused(Console& console, Stream stream, const std::string& wad_path,
                                   const std::vector<std::string>& outputs) {
  if (console.writes_to(stream, wad_path)) {
    return shown(wad_path) + ", the WAD being read, which keldrave never writes to";
  }
  for (const std::string& output : outputs) {
    if (console.writes_to(stream, output)) {
      return shown(output) + ", an output file of this run; the transcript and the index cannot share a file";
    }
  }
  return std::nullopt;
}

}  // namespace

void refuse_shared_streams(Runtime& runtime, Place place, const std::string& wad_path,
                           const std::vector<std::string>& outputs) {
  std::optional<std::string> output = refused(runtime.console(), Stream::output, wad_path, outputs);
  bool error = refused(runtime.console(), Stream::error, wad_path, outputs).has_value();
  if (error) runtime.silence_warnings();
  if (output) {
    runtime.warn(std::string(kPrefix) + "standard output is " + *output);
    runtime.stop(kFileInUse);
  }
  if (error) {
    runtime.record_failure({kFileInUse, Operation::write, "standard error"});
    runtime.check(place);
  }
}

}  // namespace keldrave
