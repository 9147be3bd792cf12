// A record file: 4-byte little-endian signed integers, read and written one
// record at a time. The list files, "WALLLIST.DAT" and "PATCINDX.DAT" are
// record files.
//
// Writes go behind: records wait in a buffer of at most kPendingBytes and go
// out in one call when the buffer is full, before console text goes out, at
// the close and at a stop (Runtime::write_out_records). Reads come from a
// buffer of kReadAheadBytes filled in one call. Every outcome is the one that
// a call per record gives: when a write of waiting records fails or comes up
// short, the first record that did not go out whole is the failing one, the
// records after it are tried one by one as they would have been, the console
// text written after the failing record is dropped, and the report comes at
// the check that followed that record, with that check's place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "io/file.h"

namespace keldrave {

inline constexpr size_t kRecordBytes = 4;

class RecordFile : public File {
 public:
  static constexpr size_t kPendingBytes = size_t{64} * 1024;
  static constexpr size_t kReadAheadBytes = size_t{64} * 1024;

  RecordFile(Runtime& runtime, std::string name);
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  // Writes what still waits, whatever comes of it, and closes.
  ~RecordFile() override;

  // Opens the existing file, at its start.
  void open(Access access);
  // Creates the file, or cuts an existing one to length 0.
  void create();

  // The next record. Fewer bytes than a record left is the failure 100; the
  // bytes not delivered read as zero.
  int32_t read_record();
  void write_record(int32_t value);
  // Whether the position is at or past the end of the file.
  bool end_of_file();
  // Removes the file by its name, open or not; an open file stays open.
  void remove();

  bool has_pending() const { return !pending_.empty(); }
  // Writes the waiting records out; gives whether one of them failed.
  bool write_pending();

 private:
  struct Pending {
    size_t console_mark;   // the console buffer's length at the record's write
    size_t checks_before;  // the checks logged by then
  };
  void before_close() override { write_pending(); }
  void reset(int64_t position);
  // One call for one record at pos, as the direct mode writes it; gives
  // whether it went out whole.
  bool write_one(int64_t& pos, std::span<const uint8_t> record);

  int64_t position_ = 0;                // where the next record is read or written
  std::vector<uint8_t> pending_bytes_;  // end at position_
  std::vector<Pending> pending_;
  std::vector<uint8_t> read_ahead_;
  int64_t read_ahead_at_ = 0;
};

}  // namespace keldrave
