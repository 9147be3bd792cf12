/*
 * Keeps waiting records beside their marks, and works out from one joint write, plus single
 * retries, what a call per record would have left.
 */
#include "io/write_journal.h"

#include "io/failure.h"

namespace keldrave {

void WriteJournal::add(std::span<const uint8_t> records, RecordMark mark) {
  // The size must be a multiple of kRecordBytes, or marks and bytes fall out of step: 12 bytes add
  // three marks.
  bytes_.insert(bytes_.end(), records.begin(), records.end());
  marks_.insert(marks_.end(), records.size() / kRecordBytes, mark);
}

void WriteJournal::clear() {
  bytes_.clear();
  marks_.clear();
}

Replay replay(std::span<const RecordMark> marks, IoResult written, size_t checks_logged,
              const WriteRecord& write_record) {
  Replay replay;
  // The run stops at the first check after the failing record, if it made one.
  auto check_after_failing = [&](size_t checks) -> std::optional<size_t> {
    // Checks count from 0, so a record written after 2 checks is first followed by check 2, if
    // more than 2 were logged.
    size_t failing_at = marks[*replay.failing].checks_before;
    if (checks > failing_at) return failing_at;
    return std::nullopt;
  };

  // A joint write that failed with a code leaves this at 0: every record is tried again.
  size_t next = 0;
  if (written.code == 0) {
    next = written.count / kRecordBytes;
    replay.bytes_written = next * kRecordBytes;
    // With 10 bytes out, records 0 and 1 are whole, record 2 failed with 2 of 4 bytes, and retries
    // begin at record 3.
    if (written.count % kRecordBytes != 0) {  // this record went out in part
      replay.bytes_written = written.count;
      replay.code = kShortWrite;
      replay.short_write = {written.cause, written.count % kRecordBytes, kRecordBytes};
      replay.failing = next++;
    }
  }
  for (size_t record = next; record < marks.size(); ++record) {
    if (replay.failing) {
      // Records written before the next check are still tried, since the run had not stopped yet.
      replay.stop_at_check = check_after_failing(marks[record].checks_before);
      if (replay.stop_at_check) return replay;
    }
    IoResult one = write_record(record, replay.bytes_written);
    bool whole = false;
    if (one.code != 0) {
      replay.code = one.code;
    } else {
      replay.bytes_written += one.count;
      whole = one.count == kRecordBytes;
      if (!whole) {
        replay.code = kShortWrite;
        replay.short_write = {one.cause, one.count, kRecordBytes};
      }
    }
    // The code follows the latest failure, but failing stays at the first.
    if (!whole && !replay.failing) replay.failing = record;
  }
  if (replay.failing) replay.stop_at_check = check_after_failing(checks_logged);
  return replay;
}

}  // namespace keldrave
