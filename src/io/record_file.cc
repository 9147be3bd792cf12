#include "io/record_file.h"

#include <algorithm>
#include <array>
#include <optional>

#include "io/little_endian.h"

namespace keldrave {

RecordFile::RecordFile(Runtime& runtime, std::string name) : File(runtime, std::move(name)) {
  runtime_.attach(this);
}

RecordFile::~RecordFile() {
  if (open_ && has_pending()) {
    fs().write_at(handle_, position_ - static_cast<int64_t>(pending_bytes_.size()), pending_bytes_);
  }
  runtime_.detach(this);
}

void RecordFile::reset(int64_t position) {
  position_ = position;
  pending_bytes_.clear();
  pending_.clear();
  read_ahead_.clear();
}

// A file still open is closed first, its waiting records written out.
void RecordFile::open(Access access) {
  open_with(access, false);
  reset(0);
}

void RecordFile::create() {
  open_with(Access::read_write, true);
  reset(0);
}

int32_t RecordFile::read_record() {
  runtime_.poll_interrupt();
  if (!must_be_open(Operation::read)) return 0;
  write_pending();  // what is read back must be in the file
  std::array<uint8_t, kRecordBytes> bytes{};
  auto buffered = position_ - read_ahead_at_;
  if (buffered < 0 || buffered + int64_t{kRecordBytes} > static_cast<int64_t>(read_ahead_.size())) {
    // Directly, one call per record; behind, one call for many.
    read_ahead_.resize(runtime_.write_mode() == WriteMode::direct ? kRecordBytes : kReadAheadBytes);
    Transferred read = fs().read_at(handle_, position_, read_ahead_);
    if (read.code != 0) {
      read_ahead_.clear();
      fail(read.code, Operation::read);
      return 0;
    }
    read_ahead_.resize(read.count);
    read_ahead_at_ = position_;
    buffered = 0;
  }
  size_t count = std::min(kRecordBytes, read_ahead_.size() - static_cast<size_t>(buffered));
  std::copy_n(read_ahead_.begin() + buffered, count, bytes.begin());
  position_ += static_cast<int64_t>(count);
  if (count < kRecordBytes) fail(kShortRecord, Operation::read);
  return load_le32(bytes);
}

void RecordFile::write_record(int32_t value) {
  runtime_.poll_interrupt();
  if (!must_be_open(Operation::write)) return;
  std::array<uint8_t, kRecordBytes> bytes{};
  store_le32(bytes, value);
  read_ahead_.clear();
  if (runtime_.write_mode() == WriteMode::direct) {
    write_one(position_, bytes);
    return;
  }
  if (pending_bytes_.size() + bytes.size() > kPendingBytes) write_pending();
  pending_bytes_.insert(pending_bytes_.end(), bytes.begin(), bytes.end());
  pending_.push_back({runtime_.console_mark(), runtime_.checks_logged()});
  position_ += static_cast<int64_t>(bytes.size());
  size_ = std::max(size_, position_);
}

bool RecordFile::write_one(int64_t& pos, std::span<const uint8_t> record) {
  Transferred written = fs().write_at(handle_, pos, record);
  if (written.code != 0) {
    fail(written.code, Operation::write);
    return false;
  }
  pos += static_cast<int64_t>(written.count);
  size_ = std::max(size_, pos);
  if (written.count == record.size()) return true;
  fail(kShortWrite, Operation::write);
  return false;
}

bool RecordFile::write_pending() {
  if (pending_.empty()) return false;
  int64_t start = position_ - static_cast<int64_t>(pending_bytes_.size());
  Transferred written = fs().write_at(handle_, start, pending_bytes_);
  if (written.code == 0 && written.count == pending_bytes_.size()) {
    pending_bytes_.clear();  // the buffers keep their room for the next records
    pending_.clear();
    return false;
  }
  std::vector<uint8_t> bytes = std::move(pending_bytes_);
  std::vector<Pending> pending = std::move(pending_);
  pending_bytes_.clear();
  pending_.clear();

  // The records that went out whole are written. From the first one that did
  // not, the records are tried as one call each would have tried them: a
  // record that went out in part came up short; one of which nothing went
  // out is written again on its own, for the outcome of its own call.
  std::optional<size_t> failing;
  auto fail_at = [&](size_t j) {
    failing = j;
    runtime_.drop_console_after(pending[j].console_mark);  // the text after it is dropped
  };
  size_t next = written.code != 0 ? 0 : written.count / kRecordBytes;
  int64_t pos = start + static_cast<int64_t>(next * kRecordBytes);
  if (written.code == 0 && written.count % kRecordBytes != 0) {
    pos = start + static_cast<int64_t>(written.count);
    fail(kShortWrite, Operation::write);
    fail_at(next++);
  }
  for (size_t j = next; j < pending.size(); ++j) {
    // The run would have stopped at the first check after the failing record.
    if (failing && pending[j].checks_before > pending[*failing].checks_before) {
      runtime_.report(runtime_.logged_check(pending[*failing].checks_before));
    }
    if (!write_one(pos, std::span(bytes).subspan(j * kRecordBytes, kRecordBytes)) && !failing) fail_at(j);
  }
  position_ = pos;
  if (!failing) return false;
  if (runtime_.checks_logged() > pending[*failing].checks_before) {
    runtime_.report(runtime_.logged_check(pending[*failing].checks_before));
  }
  return true;
}

bool RecordFile::end_of_file() {
  if (!must_be_open(Operation::read)) return false;
  return position_ >= size_;
}

void RecordFile::remove() {
  runtime_.poll_interrupt();
  if (int code = fs().remove(name_); code != 0) return fail(code, Operation::remove);
  runtime_.note(name_, Made::removed);
}

}  // namespace keldrave
