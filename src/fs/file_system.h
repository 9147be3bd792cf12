// What the program needs of the operating system: named files with
// positioned reads and writes, and standard output. The operating system's
// backends implement it (posix_*), and tests use an in-memory one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace keldrave {

struct Opened {
  int code = 0;  // 0, or a failure code
  int handle = -1;
  int64_t size = 0;  // bytes in the file when it was opened
};

struct Transferred {
  int code = 0;  // 0, or a failure code
  size_t count = 0;
};

enum class Access { read_only, read_write };

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing ordinary file.
  virtual Opened open(const std::string& name, Access access) = 0;
  // Creates an ordinary file, or cuts an existing one to length 0, and opens
  // it for reading and writing. A file that this file system holds open
  // read-only is never cut: that fails with kFileInUse.
  virtual Opened create(const std::string& name) = 0;
  // Reads up to dst.size() bytes from byte position pos; fewer only at the
  // end of the file. A negative position lies outside the file and reads
  // nothing.
  virtual Transferred read_at(int handle, int64_t pos, std::span<uint8_t> dst) = 0;
  // Writes the bytes at byte position pos. A full disk is a short count with
  // code 0, as is any failure after part of the bytes went out; a code means
  // that nothing went out.
  virtual Transferred write_at(int handle, int64_t pos, std::span<const uint8_t> src) = 0;
  virtual int close(int handle) = 0;
  virtual int remove(const std::string& name) = 0;

  // The system's own words for a failure code that this file system or its
  // console gave, in the user's language where the system has one.
  virtual std::string reason(int code) const = 0;
  // The current directory, as an absolute path.
  virtual std::string current_directory() const = 0;
  // The names in the current directory; empty where names do not differ by
  // letter case alone, as on Windows, or when it cannot be read.
  virtual std::vector<std::string> names_in_current_directory() const = 0;
  // Whether two names name one file: where both exist, whether they are the
  // same file, through links and other spellings; where neither exists,
  // whether they are one name in one folder, as the system compares names,
  // so that creating one would make the other. Where only one exists, false.
  virtual bool same_file(const std::string& a, const std::string& b) const = 0;
};

// Standard output and standard error, and the keyboard interrupt.
class Console {
 public:
  virtual ~Console() = default;

  // Whether standard output is a character device such as a terminal.
  virtual bool is_char_device() const = 0;
  // One attempt to write to standard output. It may take fewer bytes than
  // handed over; a signal before any byte went out gives the code of EINTR.
  virtual Transferred write_out(std::span<const uint8_t> src) = 0;
  // One line to standard error; the line end is added here.
  virtual void warn(std::string_view line) = 0;
  // Whether the user has interrupted the program from the keyboard.
  virtual bool interrupted() const = 0;
};

}  // namespace keldrave
