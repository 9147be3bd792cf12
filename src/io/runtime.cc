#include "io/runtime.h"

#include <algorithm>
#include <array>
#include <cstdio>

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

void Runtime::check(Place place, const ReadOutcome& read) {
  if (read.failed()) record_failure(read.failure);
  check(place);
}

void Runtime::report(Place place) {
  int code = failure_.code;
  std::array<char, 48> report{};
  int n = std::snprintf(report.data(), report.size(), "Runtime error %03d at %04X:%04X.\r\n", code,
                        unsigned{place.part}, unsigned{place.spot});
  if (transcript_.write_out_regardless().interrupted ||
      transcript_.send_regardless(bytes_of({report.data(), static_cast<size_t>(n)})).interrupted) {
    throw Stop{kInterruptStatus, std::nullopt, std::nullopt};
  }
  throw Stop{code, failure_, place};
}

MayFail Runtime::write(std::string_view text) {
  statement(text, false, false);
  return {};
}

MayFail Runtime::writeln(std::string_view text) {
  statement(text, true, false);
  return {};
}

void Runtime::writeln_regardless(std::string_view text) { statement(text, true, true); }

void Runtime::warn(std::string_view line) {
  write_out_records();
  if (!silent_ && !console_.warn(line)) stop(kInterruptStatus);
}

void Runtime::warn_text(std::string_view text) {
  write_out_records();
  if (!silent_ && !console_.warn_text(text)) stop(kInterruptStatus);
}

void Runtime::warn_at_end(std::string_view line) {
  if (!silent_) static_cast<void>(console_.warn(line));
}

FileAt Runtime::location(const std::string& file) const {
  auto it = locations_.find(file);
  return it == locations_.end() ? FileAt{kAsGiven, file} : it->second;
}

void Runtime::poll_interrupt() {
  if (console_.interrupted()) stop(kInterruptStatus);
}

void Runtime::stop(int status) {
  write_out_records();
  throw Stop{status, std::nullopt, std::nullopt};
}

void Runtime::stop_unreadable(Unreadable unreadable) {
  // As a statement written regardless would: a record written before that
  // fails is reported first, at its own check.
  poll_interrupt();
  write_out_records();
  if (!unreadable.failure && failure_.code != 0) unreadable.failure = failure_;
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
  if (transcript_.on_terminal()) write_out(regardless);
}

bool Runtime::put(std::string_view text, bool regardless) {
  while (!text.empty()) {
    text = transcript_.take(text);
    if (transcript_.full() && !write_out(regardless)) return false;
  }
  return true;
}

// Writes the buffer out, after the records written before its text. A
// failure records its code and drops the text; an interrupt keeps what has
// not gone out yet, for the end of the run to write.
bool Runtime::write_out(bool regardless) {
  if (write_out_records() && !regardless) return false;
  Transcript::Sent sent = transcript_.write_out();
  if (sent.interrupted) stop(kInterruptStatus);
  if (sent.code != 0) record_failure({sent.code, Operation::write, kStandardOutput, sent.short_write});
  return true;
}

Failure Runtime::write_out_at_end() {
  Transcript::Sent sent = transcript_.write_out_regardless();
  if (sent.interrupted) throw Stop{kInterruptStatus, std::nullopt, std::nullopt};
  return {sent.code, Operation::write, kStandardOutput, sent.short_write};
}

void Runtime::detach(WritesBehind* file, RecordFileKey /*unused*/) { std::erase(files_, file); }

bool Runtime::write_out_records() {
  bool failed = false;
  for (WritesBehind* file : files_) failed = write_out_one(*file) || failed;
  if (!records_pending()) checks_.clear();
  return failed;
}

// A record that failed was written before what the run did since: its
// failure replaces any later one, the console text after it was never
// written, and a check logged after it is where the run would have stopped.
bool Runtime::write_out_one(WritesBehind& file) {
  WriteOut out = file.write_pending(checks_.size());
  if (!out.failure) return false;
  record_failure(std::move(*out.failure));
  transcript_.drop_after(out.console_cut);
  if (out.stop_at_check) report(checks_[*out.stop_at_check]);
  return true;
}

bool Runtime::records_pending() const {
  return std::any_of(files_.begin(), files_.end(),
                     [](const WritesBehind* file) { return file->has_pending(); });
}

}  // namespace keldrave
