// The records of one file that wait to be written, and what became of them
// when the one write that took them all did not put them out whole.
//
// A record file writes its records behind, many in one call, yet every
// outcome must be the one that a call per record gives. So for each waiting
// record the journal keeps where in the run it was written (its mark: the
// console text before it, the checks made before it), and replay() works out
// from the outcome of the one call, and of the calls it makes again record by
// record, what the run would have seen: which record failed first, which code
// is pending at the end, and at which check the run stops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "fs/file_system.h"
#include "io/failure.h"

namespace keldrave {

// The unit of every list and index file: a failure's place depends on which
// 4-byte record it hit.
inline constexpr size_t kRecordBytes = 4;

// Where in the run a record was written.
struct RecordMark {
  size_t console_mark = 0;   // the console buffer's length at its write
  size_t checks_before = 0;  // how many checks had been logged by then
  friend bool operator==(const RecordMark&, const RecordMark&) = default;
};

class WriteJournal {
 public:
  bool empty() const { return marks_.empty(); }
  size_t size_in_bytes() const { return bytes_.size(); }
  std::span<const uint8_t> bytes() const { return bytes_; }
  std::span<const RecordMark> marks() const { return marks_; }

  // Adds whole records, all written at the same mark.
  void add(std::span<const uint8_t> records, RecordMark mark);
  // Empties the journal; its buffers keep their room for the next records.
  void clear();

 private:
  std::vector<uint8_t> bytes_;
  std::vector<RecordMark> marks_;  // one per record
};

// What the run would have seen, one call per record.
struct Replay {
  size_t bytes_written = 0;       // bytes past the first record's position that reached the file
  int code = 0;                   // the failure pending afterwards; 0 when none
  std::optional<size_t> failing;  // the first record that did not go out whole
  // When the run would have stopped at a check logged after the failing
  // record: that check's index. The records after it were never written.
  std::optional<size_t> stop_at_check;
  ShortWrite short_write{};  // of the pending failure, when it is kShortWrite
};

// What one write-out of a file's waiting records came to, for the runtime to
// act on: the file has moved its own position already; the rest is the
// run's. With a failure, the runtime records it as the pending failure, drops
// the console text written after the failing record, and, at stop_at_check,
// ends the run with the report at that logged check's place.
struct WriteOut {
  size_t bytes_written = 0;        // bytes that reached the file, from the first waiting record's position
  std::optional<Failure> failure;  // the first record that did not go out whole: what the run saw
  size_t console_cut = 0;          // with a failure: the console text after this mark followed it
  std::optional<size_t> stop_at_check;  // with a failure: the logged check where the run stops
};

// Writes one record of the journal alone; the argument is its index, and its
// byte position counts from the first record's (records after a short write
// land where the short one ended, as they would have).
using WriteRecord = std::function<IoResult(size_t record, size_t position)>;

// Replays a write of the records with these marks that gave `written`: the
// records that went out whole stay written; from the first one that did not,
// the records are tried as one call each would have tried them. A record
// that went out in part came up short; one of which nothing went out is
// written again on its own, for the outcome of its own call. checks_logged is
// how many checks the run has logged by now.
Replay replay(std::span<const RecordMark> marks, IoResult written, size_t checks_logged,
              const WriteRecord& write_record);

}  // namespace keldrave
