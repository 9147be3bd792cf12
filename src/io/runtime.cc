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

void Runtime::check(Place place) {
  if (failure_.code == 0) {
    // A record waiting now may fail later; the report then belongs here.
    if (records_pending()) {
      checks_.push_back(place);
    } else {
      checks_.clear();
    }
    return;
  }
  // A record still waiting was written before this failure: if it fails, its
  // own check reports it.
  write_out_records();
  report(place);
}

void Runtime::report(Place place) {
  int code = failure_.code;
  write_directly({buffer_.data(), used_});
  used_ = 0;
  std::array<char, 48> report{};
  int n = std::snprintf(report.data(), report.size(), "Runtime error %03d at %04X:%04X.\r\n", code,
                        unsigned{place.part}, unsigned{place.spot});
  write_directly(bytes_of({report.data(), static_cast<size_t>(n)}));
  throw Stop{code, failure_};
}

void Runtime::write(std::string_view text) { statement(text, false, false); }

void Runtime::writeln(std::string_view text) { statement(text, true, false); }

void Runtime::writeln_regardless(std::string_view text) { statement(text, true, true); }

void Runtime::warn(std::string_view line) {
  write_out_records();
  console_.warn(line);
}

void Runtime::poll_interrupt() {
  if (console_.interrupted()) stop(kInterruptStatus);
}

void Runtime::stop(int status) {
  write_out_records();
  throw Stop{status, std::nullopt};
}

void Runtime::stop_unreadable(Unreadable unreadable) {
  // As a statement written regardless would: a record written before that
  // fails is reported first, at its own check.
  poll_interrupt();
  write_out_records();
  throw unreadable;
}

void Runtime::statement(std::string_view text, bool line_end, bool regardless) {
  poll_interrupt();
  if (regardless) write_out_records();
  if (failure_.code != 0 && !regardless) return;
  if (!put(text, regardless)) return;
  if (line_end && !put(kLineEnd, regardless)) return;
  // On a terminal each statement shows at once; into a file or a pipe the
  // text waits until the buffer is full or the run ends.
  if (console_.is_char_device()) write_out(regardless);
}

bool Runtime::put(std::string_view text, bool regardless) {
  while (!text.empty()) {
    size_t n = std::min(text.size(), buffer_.size() - used_);
    std::memcpy(buffer_.data() + used_, text.data(), n);
    used_ += n;
    text.remove_prefix(n);
    if (used_ == buffer_.size() && !write_out(regardless)) return false;
  }
  return true;
}

// Writes the buffer out, after the records written before its text. A
// failure records its code and drops the text; an interrupt keeps what has
// not gone out yet, for the end of the run to write.
bool Runtime::write_out(bool regardless) {
  if (write_out_records() && !regardless) return false;
  size_t done = 0;
  while (done < used_) {
    if (console_.interrupted()) {
      std::memmove(buffer_.data(), buffer_.data() + done, used_ - done);
      used_ -= done;
      stop(kInterruptStatus);
    }
    Transferred put = console_.write_out({buffer_.data() + done, used_ - done});
    if (put.code == code_from_errno(EINTR)) continue;
    // Ctrl-C in a pipeline ends its reader too: a write that fails once the
    // user has pressed it is the interrupt, not the failure.
    if (put.code != 0 && console_.interrupted()) continue;
    if (put.code != 0) {
      console_failed(put.code);
      break;
    }
    if (put.count == 0) {
      console_failed(kShortWrite);
      break;
    }
    done += put.count;
  }
  used_ = 0;
  return true;
}

Failure Runtime::write_out_at_end() {
  int code = write_directly({buffer_.data(), used_});
  used_ = 0;
  return {code, Operation::write, kStandardOutput};
}

int Runtime::write_directly(std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    Transferred put = console_.write_out(bytes.subspan(done));
    if (put.code == code_from_errno(EINTR)) continue;
    if (put.code != 0) return put.code;
    if (put.count == 0) return kShortWrite;
    done += put.count;
  }
  return 0;
}

void Runtime::detach(WritesBehind* file) { std::erase(files_, file); }

bool Runtime::write_out_records() {
  bool failed = false;
  for (WritesBehind* file : files_) failed = file->write_pending() || failed;
  if (!records_pending()) checks_.clear();
  return failed;
}

bool Runtime::records_pending() const {
  return std::any_of(files_.begin(), files_.end(),
                     [](const WritesBehind* file) { return file->has_pending(); });
}

}  // namespace keldrave
