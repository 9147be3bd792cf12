// The file layer of the run: file variables bound to names, the operations on
// them, the I/O status INOUTRES, the I/O check with its runtime-error report,
// and console write statements through a 128-byte buffer.
//
// Operations never throw on failure: they record a code in INOUTRES and
// return, and the run decides at its next I/O check whether to stop. Stops
// (the check, the read-error stop, the keyboard interrupt) throw Stop, which
// only the run function catches.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/check_site.h"
#include "driver/file_system.h"

namespace keldrave {

// Failure codes of the layer's own; any other code is the operating system's.
inline constexpr int kShortRecord = 100;  // a record read found fewer bytes
inline constexpr int kShortWrite = 101;   // a write put out fewer bytes
inline constexpr int kNotBound = 102;     // the file variable has no name
inline constexpr int kNotOpen = 103;      // the file is not open

inline constexpr int kInterruptStatus = 255;
inline constexpr std::string_view kLineEnd = "\r\n";

// One file of the run: a WAD handle (record size 1) or a LONGFILE of 4-byte
// records. Positions and sizes are kept in bytes.
struct FileVar {
  std::string name;
  bool bound = false;
  bool open = false;
  int handle = -1;
  uint16_t record_size = 1;
  int64_t position = 0;
  int64_t size = 0;  // as opened, grown by the run's own writes
};

// What a read from the file's position can deliver at most.
inline size_t bytes_left(const FileVar& file) {
  if (file.position < 0 || file.position >= file.size) return 0;
  return static_cast<size_t>(file.size - file.position);
}

// Ends the run with this exit status; caught by the run function only.
struct Stop {
  int status;
};

class Io {
 public:
  Io(FileSystem& fs, Console& console) : fs_(fs), console_(console) {}

  // The code of the latest failure not yet taken; 0 when there is none.
  int16_t INOUTRES = 0;
  // The access of open_for_reading: 0 read only, 2 read and write.
  uint8_t FILEMODE = 2;

  static void bind(FileVar& file, std::string name);
  void open_for_reading(FileVar& file, uint16_t record_size);
  void create(FileVar& file, uint16_t record_size);
  // Reads up to n records into dst; gives the number of whole records read.
  // Fewer than n is no failure.
  size_t read_with_count(FileVar& file, uint8_t* dst, size_t n);
  // One record to or from the file, each one call to the file system.
  void read_record(FileVar& file, uint8_t* dst);
  void write_record(FileVar& file, const uint8_t* src);
  // A position past the end is no failure; a negative one lies outside the
  // file, where reads give nothing.
  void seek(FileVar& file, int32_t record);
  int32_t position(FileVar& file);
  bool end_of_file(FileVar& file);
  void close(FileVar& file);
  // Removes the file of the bound name, open or not.
  void erase(FileVar& file);
  int take_status();

  // Ends the run with the runtime-error report when INOUTRES holds a code.
  void check(Site site);

  // Write statements. While INOUTRES holds a code they write nothing.
  void write(std::string_view text);
  void writeln(std::string_view text = {});
  // The one statement that writes whatever INOUTRES holds.
  void writeln_regardless(std::string_view text);
  // A line to standard error, outside the transcript.
  void warn(std::string_view line) { console_.warn(line); }

  [[noreturn]] static void stop(int status) { throw Stop{status}; }
  // What a stop does last: the console buffer goes out, failures or not.
  void write_out_at_stop();

 private:
  void poll_interrupt() const;
  void fail(int code) { INOUTRES = static_cast<int16_t>(code); }
  void take(FileVar& file, const Opened& opened, uint16_t record_size);
  void statement(std::string_view text, bool line_end, bool regardless);
  void put(std::string_view text);
  void write_out();
  void write_directly(const uint8_t* data, size_t n);

  FileSystem& fs_;
  Console& console_;
  std::array<uint8_t, 128> buffer_{};
  size_t used_ = 0;
};

}  // namespace keldrave
