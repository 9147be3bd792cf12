// A record file: 4-byte little-endian signed integers, read and written one
// record at a time. The list files, "WALLLIST.DAT" and "PATCINDX.DAT" are
// record files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "io/file.h"

namespace keldrave {

inline constexpr size_t kRecordBytes = 4;

class RecordFile : public File {
 public:
  using File::File;

  // Opens the existing file, at its start.
  void open(Access access) {
    position_ = 0;
    open_with(access, false);
  }
  // Creates the file, or cuts an existing one to length 0.
  void create() {
    position_ = 0;
    open_with(Access::read_write, true);
  }

  // The next record. Fewer bytes than a record left is the failure 100; the
  // bytes not delivered read as zero.
  int32_t read_record();
  void write_record(int32_t value);
  // Whether the position is at or past the end of the file.
  bool end_of_file();
  // Removes the file by its name, open or not; an open file stays open.
  void remove();

 private:
  int64_t position_ = 0;
};

}  // namespace keldrave
