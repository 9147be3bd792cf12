// What the program needs of the operating system: named files with
// positioned reads and writes, the folder a run writes in, held open for the
// whole run, with its lock, and
// standard output and standard error. The operating system's backends
// implement it (posix_*, win32_*), and tests use an in-memory one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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

// What tells an ordinary file from every other, whatever its names: on
// POSIX systems its device and inode, on Windows its volume's serial number
// and its file ID.
struct FileId {
  uint64_t volume = 0;
  uint64_t index = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};

// What a name in the file system is.
enum class FileKind { none, file, folder, other };

// Names are looked up in a folder that the file system holds open
// (hold_folder()), or as given: relative to the current directory, or
// absolute.
inline constexpr int kAsGiven = -100;

// A name and the folder it is looked up in.
struct FileAt {
  int folder = kAsGiven;
  std::string name;
  friend bool operator==(const FileAt&, const FileAt&) = default;
};

// What holding a folder gave: a handle, or a code.
struct FolderResult {
  int code = 0;  // 0, or a failure code
  int handle = -1;
};

// What taking a held folder's lock gave.
struct LockResult {
  enum class Outcome {
    locked,          // handle is the lock, closed with close()
    held_elsewhere,  // another run holds it; code is the system's for a busy resource
    cannot_lock,     // the folder cannot be locked; code says why (0: the system gave no reason)
  };
  Outcome outcome = Outcome::cannot_lock;
  int code = 0;
  // The lock, closed with close(). lock_file() gives one where it made the
  // file and could not lock it too: a handle of the file made, so that it
  // can be told from another at its name (remove_own_in()).
  int handle = -1;
  // lock_file() only: the file was made, empty, to be locked; or the code
  // of a name that cannot be opened as a file to write (a symbolic link, a
  // folder, no such folder), as create would give it.
  bool made = false;
  int open_code = 0;
};

enum class Access { read_only, read_write };

enum class Stream { output, error };

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing ordinary file: the name in the folder, which is a
  // handle of hold_folder() or kAsGiven.
  virtual OpenResult open_in(int folder, const std::string& name, Access access) = 0;
  // Creates an ordinary file, or cuts an existing one to length 0, and opens
  // it for reading and writing. A file that this file system holds open
  // read-only is never cut: that fails with kFileInUse. A name that is a
  // symbolic link is never followed, whatever it leads to: that fails with
  // the system's code for it (ELOOP on Linux), and the link and what it
  // leads to stay as they are.
  virtual OpenResult create_in(int folder, const std::string& name) = 0;
  // Opens the file of this name to read and write it, making an empty one
  // when there is none, without cutting it: what it holds can be looked at
  // on the handle before anything is written over it. A symbolic link at the
  // name is refused as create_in() refuses it, a file that this file system
  // holds open read-only with kFileInUse, and a name that is no ordinary file
  // as open_in() refuses it; nothing at the name changes then.
  virtual OpenResult open_to_write_in(int folder, const std::string& name) = 0;
  // Cuts an open file to this size; gives 0 or a failure code.
  virtual int cut_to(int handle, int64_t size) = 0;
  // Reads up to dst.size() bytes from byte position pos; fewer only at the
  // end of the file. A negative position lies outside the file and reads
  // nothing.
  virtual IoResult read_at(int handle, int64_t pos, std::span<uint8_t> dst) = 0;
  // Writes the bytes at byte position pos. A full disk is a short count with
  // code 0, as is any failure after part of the bytes went out; a code means
  // that nothing went out.
  virtual IoResult write_at(int handle, int64_t pos, std::span<const uint8_t> src) = 0;
  // Closes a file, a held folder or a lock.
  virtual int close(int handle) = 0;
  virtual int remove_in(int folder, const std::string& name) = 0;
  // Removes the name only when it is still the ordinary file that the open
  // handle holds (its FileId), the name looked up without following a link
  // at it, and in the folder as held; any other file, a link or a folder at
  // the name stays as it is. Gives whether it removed the name. Where the
  // system has no remove by handle (POSIX), another program that puts a
  // file at the name between the look and the remove is not seen.
  virtual bool remove_own_in(int folder, const std::string& name, int handle) = 0;
  // The identity of the ordinary file an open handle holds; none when the
  // system cannot say.
  virtual std::optional<FileId> id_of(int handle) const = 0;
  // The size of an open file now: another program may have changed it since
  // it was opened. -1 when the system cannot say.
  virtual int64_t size_now(int handle) = 0;
  // Whether the name is a symbolic link (on Windows, a reparse point that
  // names another file, such as a symbolic link or a junction), whether or
  // not what it names exists.
  virtual bool is_symbolic_link_in(int folder, const std::string& name) const = 0;
  // What the name itself is, a symbolic link not followed (other); none when
  // it cannot be told.
  virtual FileKind kind_in(int folder, const std::string& name) const = 0;

  OpenResult open(const std::string& name, Access access) { return open_in(kAsGiven, name, access); }
  OpenResult create(const std::string& name) { return create_in(kAsGiven, name); }
  int remove(const std::string& name) { return remove_in(kAsGiven, name); }
  bool is_symbolic_link(const std::string& name) const { return is_symbolic_link_in(kAsGiven, name); }

  // Opens a folder and holds it until close(handle), or until the process
  // ends: names in it are looked up in this folder, even when it is renamed
  // or another takes its name meanwhile. A symbolic link at the path is
  // followed, once, here.
  virtual FolderResult hold_folder(const std::string& path) = 0;
  // Makes a folder, as mkdir does: its parent must exist. The system's code
  // for a name that exists when there is one (EEXIST).
  virtual int make_folder(const std::string& path) = 0;
  // Takes the lock that lets one run at a time write in a held folder, and
  // holds it until close(handle), or until the process ends, however it
  // ends.
  virtual LockResult lock_folder(int folder) = 0;
  // Whether another run holds the lock of the folder at this path (a lock
  // that this file system holds is this run's own): the system's code for a
  // busy resource when it does, else 0, also when the folder cannot be
  // opened.
  virtual int locked_by_another_run(const std::string& path) = 0;
  // Takes the lock that lets one run at a time write the file of this name
  // (a name as given), held as lock_folder's is, and held_elsewhere when
  // another run holds it. Where the system locks a file through the file
  // itself, a name without a file gets an empty one (made). A name that is no
  // ordinary file to write is refused with open_code, and a symbolic link is
  // never followed.
  virtual LockResult lock_file(const std::string& name) = 0;

  // The system's own words for a failure code that this file system or its
  // console gave, in the user's language where the system has one.
  virtual std::string reason(int code) const = 0;
  // What the name is, through symbolic links; none when it cannot be told.
  virtual FileKind kind_of(const std::string& name) const = 0;
  // The current directory, as an absolute path.
  virtual std::string current_directory() const = 0;
  // The names in the current directory; empty where names do not differ by
  // letter case alone, as on Windows, or when it cannot be read.
  virtual std::vector<std::string> names_in_current_directory() const = 0;
  // The names in a folder, "." and ".." left out; empty when it cannot be
  // read.
  virtual std::vector<std::string> names_in(const std::string& folder) const = 0;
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
  // One line to standard error; the line end is added here. When the user
  // presses Ctrl-C while it waits for standard error to take it, or has
  // pressed it and standard error cannot take bytes now, what is left of the
  // line is dropped and it gives false.
  [[nodiscard]] virtual bool warn(std::string_view line) = 0;
  // Whether standard error is a terminal, as the system says: there a line
  // may be rewritten in place.
  virtual bool error_is_terminal() const = 0;
  // Text to standard error as it is, without a line end: a line rewritten
  // in place ("\r") on a terminal. Ctrl-C as for warn().
  [[nodiscard]] virtual bool warn_text(std::string_view text) = 0;
  // Whether the stream goes to the ordinary file of this name: the same file,
  // under this name or another.
  virtual bool writes_to(Stream stream, const std::string& name) const = 0;
  // The ordinary file the stream goes to, as it was when the run began
  // (renamed since or not); none when it goes to anything else.
  virtual std::optional<FileId> file_of(Stream stream) const = 0;
  // Whether the user has interrupted the program from the keyboard.
  virtual bool interrupted() const = 0;
};

}  // namespace keldrave
