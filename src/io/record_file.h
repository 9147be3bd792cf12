// A record file: a file of 4-byte records. The list files and "WALLLIST.DAT"
// hold 16-byte wall records, four records each; "PATCINDX.DAT" holds
// little-endian signed integers, one per record.
//
// Writes go behind: records wait in a journal of at most kPendingBytes and go
// out in one call when it is full, before console text goes out, before a
// read of the file, at the close and at a stop (Runtime::write_out_records).
// Reads come from a buffer of kReadAheadBytes filled in one call, which a
// write drops. Every outcome is the one that a call per record gives: when a
// write of waiting records fails or comes up short, replay()
// (io/write_journal.h) says what the run would have seen, write_pending()
// gives it back as a WriteOut, and the runtime acts on it: the failure, the
// console text dropped after the failing record, and the report at the check
// that followed that record. Every write-out goes through the runtime, the
// file's own too (Runtime::write_out_records_of).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "io/file.h"
#include "io/write_journal.h"

namespace keldrave {

class RecordFile : public File, public WritesBehind {
 public:
  static constexpr size_t kPendingBytes = size_t{64} * 1024;
  static constexpr size_t kReadAheadBytes = size_t{64} * 1024;

  RecordFile(Runtime& runtime, std::string name);
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  // Writes what still waits, whatever comes of it, and closes.
  ~RecordFile() override;

  // Opens the existing file, at its start.
  MayFail open(Access access);
  // Creates the file, or cuts an existing one to length 0.
  MayFail create();

  // Reads the next records, as many as fill `records` (whole records). A
  // record with fewer bytes left in the file is the failure 100; the bytes not
  // delivered read as zero.
  MayFail read(std::span<uint8_t> records);
  // Writes whole records.
  MayFail write(std::span<const uint8_t> records);
  // One record as a little-endian signed integer.
  int32_t read_record();
  MayFail write_record(int32_t value);
  // Whether the position is at or past the end of the file.
  bool end_of_file();
  // Goes to this byte of the file, to read or write from there; waiting
  // records are written out first.
  MayFail seek(int64_t position);
  // Removes the file by its name, open or not; an open file stays open.
  MayFail remove();
  // The file's last record is written: what waits goes out, and from then
  // on, until a close that fails, a stop says the file is whole
  // (FileOutcome::whole) as it says of one that is closed.
  void written_whole();

  bool has_pending() const override { return !journal_.empty(); }
  WriteOut write_pending(size_t checks_logged) override;

 private:
  void before_close() override { write_out(); }
  // Has the runtime write this file's waiting records out, and act on it.
  void write_out() { runtime_.write_out_records_of(*this, {}); }
  void reset(int64_t position);
  void read_one(std::span<uint8_t, kRecordBytes> record);
  // One call for one record, as the direct mode writes it.
  void write_one(std::span<const uint8_t, kRecordBytes> record);

  int64_t position_ = 0;  // where the next record is read or written
  WriteJournal journal_;  // its records end at position_
  std::vector<uint8_t> read_ahead_;
  int64_t read_ahead_at_ = 0;
};

}  // namespace keldrave
