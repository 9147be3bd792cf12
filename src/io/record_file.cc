#include "io/record_file.h"

#include <algorithm>
#include <array>
#include <utility>

#include "fs/error_code.h"
#include "io/little_endian.h"

namespace keldrave {

RecordFile::RecordFile(Runtime& runtime, std::string name) : File(runtime, std::move(name)) {
  runtime_.attach(this, {});
}

RecordFile::~RecordFile() {
  if (open_ && !journal_.empty()) {
    fs().write_at(handle_, position_ - static_cast<int64_t>(journal_.size_in_bytes()), journal_.bytes());
  }
  runtime_.detach(this, {});
}

void RecordFile::reset(int64_t position) {
  position_ = position;
  journal_.clear();
  read_ahead_.clear();
}

// A file still open is closed first, its waiting records written out.
MayFail RecordFile::open(Access access) {
  open_with(access, false);
  reset(0);
  return {};
}

MayFail RecordFile::create() {
  open_with(Access::read_write, true);
  reset(0);
  return {};
}

MayFail RecordFile::read(std::span<uint8_t> records) {
  runtime_.poll_interrupt();
  for (size_t at = 0; at + kRecordBytes <= records.size(); at += kRecordBytes) {
    read_one(records.subspan(at).first<kRecordBytes>());
  }
  return {};
}

void RecordFile::read_one(std::span<uint8_t, kRecordBytes> record) {
  std::fill(record.begin(), record.end(), uint8_t{0});
  if (!must_be_open(Operation::read)) return;
  write_out();  // what is read back must be in the file
  auto buffered = position_ - read_ahead_at_;
  if (buffered < 0 || buffered + int64_t{kRecordBytes} > static_cast<int64_t>(read_ahead_.size())) {
    // Directly, one call per record; behind, one call for many.
    read_ahead_.resize(runtime_.writes_each_record_directly({}) ? kRecordBytes : kReadAheadBytes);
    IoResult read = fs().read_at(handle_, position_, read_ahead_);
    if (read.code != 0) {
      read_ahead_.clear();
      return fail(read.code, Operation::read);
    }
    read_ahead_.resize(read.count);
    read_ahead_at_ = position_;
    buffered = 0;
  }
  size_t count = std::min(kRecordBytes, read_ahead_.size() - static_cast<size_t>(buffered));
  std::copy_n(read_ahead_.begin() + buffered, count, record.begin());
  position_ += static_cast<int64_t>(count);
  if (count < kRecordBytes) fail(kShortRecord, Operation::read);
}

MayFail RecordFile::write(std::span<const uint8_t> records) {
  runtime_.poll_interrupt();
  if (!must_be_open(Operation::write)) return {};
  read_ahead_.clear();
  records = records.first(records.size() / kRecordBytes * kRecordBytes);
  if (runtime_.writes_each_record_directly({})) {
    for (size_t at = 0; at < records.size(); at += kRecordBytes)
      write_one(records.subspan(at).first<kRecordBytes>());
    return {};
  }
  if (journal_.size_in_bytes() + records.size() > kPendingBytes) write_out();
  journal_.add(records, runtime_.record_mark({}));
  position_ += static_cast<int64_t>(records.size());
  size_ = std::max(size_, position_);
  return {};
}

int32_t RecordFile::read_record() {
  std::array<uint8_t, kRecordBytes> bytes{};
  read(bytes).left_pending();
  return load_le32(bytes);
}

MayFail RecordFile::write_record(int32_t value) {
  std::array<uint8_t, kRecordBytes> bytes{};
  store_le32(bytes, value);
  return write(bytes);
}

void RecordFile::write_one(std::span<const uint8_t, kRecordBytes> record) {
  IoResult written = fs().write_at(handle_, position_, record);
  if (written.code != 0) return fail(written.code, Operation::write);
  position_ += static_cast<int64_t>(written.count);
  size_ = std::max(size_, position_);
  if (written.count != record.size()) {
    runtime_.record_failure(
        {kShortWrite, Operation::write, name_, {written.cause, written.count, record.size()}});
  }
}

WriteOut RecordFile::write_pending(size_t checks_logged) {
  if (journal_.empty()) return {};
  int64_t start = position_ - static_cast<int64_t>(journal_.size_in_bytes());
  IoResult written = fs().write_at(handle_, start, journal_.bytes());
  if (written.code == 0 && written.count == journal_.size_in_bytes()) {
    journal_.clear();
    return {written.count, std::nullopt, 0, std::nullopt};
  }
  WriteJournal journal = std::exchange(journal_, WriteJournal{});
  Replay replayed = replay(journal.marks(), written, checks_logged, [&](size_t record, size_t position) {
    return fs().write_at(handle_, start + static_cast<int64_t>(position),
                         journal.bytes().subspan(record * kRecordBytes, kRecordBytes));
  });
  position_ = start + static_cast<int64_t>(replayed.bytes_written);
  size_ = std::max(size_, position_);
  WriteOut out{replayed.bytes_written, std::nullopt, 0, std::nullopt};
  if (!replayed.failing) return out;
  out.failure = Failure{replayed.code, Operation::write, name_,
                        replayed.code == kShortWrite ? replayed.short_write : ShortWrite{}};
  out.console_cut = journal.marks()[*replayed.failing].console_mark;
  out.stop_at_check = replayed.stop_at_check;
  return out;
}

bool RecordFile::end_of_file() {
  if (!must_be_open(Operation::read)) return false;
  return position_ >= size_;
}

MayFail RecordFile::seek(int64_t position) {
  runtime_.poll_interrupt();
  write_out();
  reset(position);
  return {};
}

void RecordFile::written_whole() {
  write_out();
  const auto made = runtime_.file_outcomes().find(name_);
  if (runtime_.pending_code() == 0 && made != runtime_.file_outcomes().end() &&
      made->second == FileOutcome::created)
    runtime_.record_outcome(name_, FileOutcome::whole);
}

MayFail RecordFile::remove() {
  runtime_.poll_interrupt();
  const FileAt at = runtime_.location(name_);
  if (int code = fs().remove_in(at.folder, at.name); code != 0) {
    // Another program deleted it: the run leaves no file of the name.
    if (is_not_found(code)) runtime_.record_outcome(name_, FileOutcome::removed);
    fail(code, Operation::remove);
    return {};
  }
  runtime_.record_outcome(name_, FileOutcome::removed);
  return {};
}

}  // namespace keldrave
