#include "io/transcript.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "fs/error_code.h"
#include "io/failure.h"

namespace keldrave {

std::string_view Transcript::take(std::string_view text) {
  size_t n = std::min(text.size(), buffer_.size() - used_);
  std::memcpy(buffer_.data() + used_, text.data(), n);
  used_ += n;
  return text.substr(n);
}

void Transcript::drop_after(size_t mark) { used_ = std::min(used_, mark); }

std::span<const uint8_t> Transcript::take_all() { return {buffer_.data(), std::exchange(used_, 0)}; }

Transcript::Sent Transcript::write_out() {
  Sent sent;
  size_t done = send({buffer_.data(), used_}, true, sent);
  if (sent.interrupted) {
    std::memmove(buffer_.data(), buffer_.data() + done, used_ - done);
    used_ -= done;
  } else {
    used_ = 0;
  }
  return sent;
}

Transcript::Sent Transcript::send_regardless(std::span<const uint8_t> bytes) {
  Sent sent;
  send(bytes, false, sent);
  return sent;
}

size_t Transcript::send(std::span<const uint8_t> bytes, bool watch_interrupt, Sent& sent) {
  size_t done = 0;
  while (done < bytes.size()) {
    if (watch_interrupt && console_.interrupted()) {
      sent.interrupted = true;
      break;
    }
    IoResult put = console_.write_out(bytes.subspan(done));
    if (put.code == code_from_errno(EINTR)) {
      // Ctrl-C while the console made the write wait: the run ends at once,
      // watched or not, and what the console has not taken is dropped.
      if (console_.interrupted()) {
        sent.interrupted = true;
        return bytes.size();
      }
      continue;
    }
    // Ctrl-C in a pipeline ends its reader too: a write that fails once the
    // user has pressed it is the interrupt, not the failure.
    if (put.code != 0 && watch_interrupt && console_.interrupted()) continue;
    if (put.code != 0 || put.count == 0) {
      sent.code = put.code != 0 ? put.code : kShortWrite;
      if (put.code == 0) sent.short_write = {put.cause, put.count, bytes.size() - done};
      break;
    }
    done += put.count;
  }
  return done;
}

}  // namespace keldrave
