#include "png_export/png_export.h"

#include <vector>

#include "fs/error_code.h"
#include "picture/png.h"

namespace keldrave {

MayFail ImageFile::create() {
  open_to_write_over({kPngMarkBytes, [](std::span<const uint8_t> start) { return is_keldrave_png(start); },
                      "exists and is not a PNG file of keldrave; --png writes a texture only to a new "
                      "file, an empty one or one that keldrave wrote"});
  return {};
}

MayFail ImageFile::write(std::span<const uint8_t> png) {
  runtime_.poll_interrupt();
  if (!must_be_open(Operation::write)) return {};
  const std::vector<uint8_t> start = png_start_as_partial(png);
  bool whole = put(0, start, png.size()) && put(start.size(), png.subspan(start.size()), png.size());
  if (whole && start.size() > kPngWholeMarkAt)
    whole = put(kPngWholeMarkAt, png.subspan(kPngWholeMarkAt, start.size() - kPngWholeMarkAt), png.size());
  if (whole) runtime_.record_outcome(name_, FileOutcome::whole);
  return {};
}

bool ImageFile::put(size_t at, std::span<const uint8_t> bytes, size_t file_size) {
  IoResult put = fs().write_at(handle_, static_cast<int64_t>(at), bytes);
  if (put.code != 0) {
    fail(put.code, Operation::write);
  } else if (put.count < bytes.size()) {
    runtime_.record_failure({kShortWrite, Operation::write, name_, {put.cause, at + put.count, file_size}});
  }
  return put.code == 0 && put.count == bytes.size();
}

}  // namespace keldrave
