#include "io/runtime.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fs/error_code.h"

namespace keldrave {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::span<const uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

int Runtime::take_status() {
  int code = failure_;
  failure_ = 0;
  return code;
}

void Runtime::check(Place place) {
  if (failure_ == 0) return;
  int code = failure_;
  write_directly({buffer_.data(), used_});
  used_ = 0;
  char report[48];
  int n = std::snprintf(report, sizeof report, "Runtime error %03d at %04X:%04X.\r\n", code,
                        unsigned{place.part}, unsigned{place.spot});
  write_directly(bytes_of({report, static_cast<size_t>(n)}));
  throw Stop{code};
}

void Runtime::write(std::string_view text) { statement(text, false, false); }

void Runtime::writeln(std::string_view text) { statement(text, true, false); }

void Runtime::writeln_regardless(std::string_view text) { statement(text, true, true); }

void Runtime::warn(std::string_view line) { console_.warn(line); }

void Runtime::poll_interrupt() {
  if (console_.interrupted()) stop(kInterruptStatus);
}

void Runtime::stop(int status) { throw Stop{status}; }

void Runtime::statement(std::string_view text, bool line_end, bool regardless) {
  poll_interrupt();
  if (failure_ != 0 && !regardless) return;
  put(text);
  if (line_end) put(kLineEnd);
  // On a terminal each statement shows at once; into a file or a pipe the
  // text waits until the buffer is full or the run ends.
  if (console_.is_char_device()) write_out();
}

void Runtime::put(std::string_view text) {
  while (!text.empty()) {
    size_t n = std::min(text.size(), buffer_.size() - used_);
    std::memcpy(buffer_.data() + used_, text.data(), n);
    used_ += n;
    text.remove_prefix(n);
    if (used_ == buffer_.size()) write_out();
  }
}

// Writes the buffer out. A failure records its code and drops the text; an
// interrupt keeps what has not gone out yet, for the end of the run to write.
void Runtime::write_out() {
  size_t done = 0;
  while (done < used_) {
    if (console_.interrupted()) {
      std::memmove(buffer_.data(), buffer_.data() + done, used_ - done);
      used_ -= done;
      stop(kInterruptStatus);
    }
    Transferred put = console_.write_out({buffer_.data() + done, used_ - done});
    if (put.code == code_from_errno(EINTR)) continue;
    if (put.code != 0) {
      record_failure(put.code);
      break;
    }
    if (put.count == 0) {
      record_failure(kShortWrite);
      break;
    }
    done += put.count;
  }
  used_ = 0;
}

void Runtime::write_out_at_end() {
  write_directly({buffer_.data(), used_});
  used_ = 0;
}

void Runtime::write_directly(std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    Transferred put = console_.write_out(bytes.subspan(done));
    if (put.code == code_from_errno(EINTR)) continue;
    if (put.code != 0 || put.count == 0) return;
    done += put.count;
  }
}

}  // namespace keldrave
