// What the program needs of the operating system: named files with
// positioned reads and writes, the lock of the folder a run writes in, and
// standard output and standard error. The operating system's backends
// implement it (posix_*, win32_*), and tests use an in-memory one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace keldrave {

// What an open or a create gave: a handle and the file's size, or a code.
struct OpenResult {
  int code = 0;  // 0, or a failure code
  int handle = -1;
  int64_t size = 0;  // bytes in the file when it was opened
};

// What one read or write call gave: how many bytes it moved, or a code.
struct IoResult {
  int code = 0;  // 0, or a failure code
  size_t count = 0;
  // For a write that came up short: the failure code of what stopped it (a
  // full disk), or 0 when the system gave no reason.
  int cause = 0;
};

// What a name in the file system is.
enum class FileKind { none, file, folder, other };

// What taking a folder's lock gave: a handle, none, or a code.
struct LockResult {
  int code = 0;     // 0, or a failure code
  int handle = -1;  // closed with close(); -1 when the folder could not be locked at all
};

enum class Access { read_only, read_write };

enum class Stream { output, error };

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing ordinary file.
  virtual OpenResult open(const std::string& name, Access access) = 0;
  // Creates an ordinary file, or cuts an existing one to length 0, and opens
  // it for reading and writing. A file that this file system holds open
  // read-only is never cut: that fails with kFileInUse. A name that is a
  // symbolic link is never followed, whatever it leads to: that fails with
  // the system's code for it (ELOOP on Linux), and the link and what it
  // leads to stay as they are.
  virtual OpenResult create(const std::string& name) = 0;
  // Reads up to dst.size() bytes from byte position pos; fewer only at the
  // end of the file. A negative position lies outside the file and reads
  // nothing.
  virtual IoResult read_at(int handle, int64_t pos, std::span<uint8_t> dst) = 0;
  // Writes the bytes at byte position pos. A full disk is a short count with
  // code 0, as is any failure after part of the bytes went out; a code means
  // that nothing went out.
  virtual IoResult write_at(int handle, int64_t pos, std::span<const uint8_t> src) = 0;
  virtual int close(int handle) = 0;
  virtual int remove(const std::string& name) = 0;
  // The size of an open file now: another program may have changed it since
  // it was opened. -1 when the system cannot say.
  virtual int64_t size_now(int handle) = 0;
  // Whether the name is a symbolic link (on Windows, a reparse point that
  // names another file, such as a symbolic link or a junction), whether or
  // not what it names exists.
  virtual bool is_symbolic_link(const std::string& name) const = 0;
  // Takes the lock that lets one run at a time write in a folder, and holds
  // it until close(handle), or until the process ends, however it ends.
  // Gives a handle; no handle and code 0 where the folder cannot be locked
  // at all (some network file systems), so that the run goes on without
  // it; and the system's code for a busy resource when another run holds
  // the lock.
  virtual LockResult lock_folder(const std::string& folder) = 0;

  // The system's own words for a failure code that this file system or its
  // console gave, in the user's language where the system has one.
  virtual std::string reason(int code) const = 0;
  // What the name is; none when it cannot be told.
  virtual FileKind kind_of(const std::string& name) const = 0;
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

  // Whether standard output is a terminal, as the system says (isatty(), the
  // console API): there each statement shows at once. Every other output,
  // a character device such as /dev/null or /dev/full among them, is
  // written behind like a file.
  virtual bool is_terminal() const = 0;
  // One attempt to write to standard output. It may take fewer bytes than
  // handed over. When standard output cannot take any yet (a full pipe, or
  // EAGAIN on a non-blocking one), it waits until it can; Ctrl-C while it
  // waits, or a signal before any byte went out, gives the code of EINTR
  // and writes nothing.
  virtual IoResult write_out(std::span<const uint8_t> src) = 0;
  // One line to standard error; the line end is added here. A line that
  // would have to wait for standard error to take it, when the user presses
  // Ctrl-C, is dropped.
  virtual void warn(std::string_view line) = 0;
  // Whether the stream goes to the ordinary file of this name: the same file,
  // under this name or another.
  virtual bool writes_to(Stream stream, const std::string& name) const = 0;
  // Whether the user has interrupted the program from the keyboard.
  virtual bool interrupted() const = 0;
};

}  // namespace keldrave
