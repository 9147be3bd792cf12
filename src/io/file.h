// A file of the run, named when it is made and closed when it goes out of
// scope. Its operations record a failure in the runtime and give MayFail
// (io/may_fail.h), but for the reads of an input file, which give their
// failure back (ReadOutcome); a close at the end of the scope reports
// nothing, as the end of the process would.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "fs/file_system.h"
#include "io/runtime.h"

namespace keldrave {

// What the first bytes of a file say of who wrote it: keldrave, the whole
// file or a part of it (its last write, the mark, not yet made), or someone
// else.
enum class Mark { none, partial, whole };

// What a file that a user names may hold and still be written over: nothing,
// or what keldrave wrote there, whole or in part, as its first bytes tell.
struct OwnFileKind {
  size_t start_bytes = 0;  // how many first bytes tell (at most; fewer in a short file)
  std::function<bool(std::span<const uint8_t>)> written_by_keldrave;
  std::string refusal;  // why another file is not written over, after its name
};

class File {
 public:
  File(Runtime& runtime, std::string name) : runtime_(runtime), name_(std::move(name)) {}
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  virtual ~File();

  const std::string& name() const { return name_; }
  // Bytes in the file as it was opened, and as the run's writes grew it.
  int64_t size() const { return size_; }
  // Afterwards the file is closed, even when the file system reports a
  // failure; a file that is not open fails with 103.
  MayFail close();

 protected:
  // Opens or creates the file; the file is closed first if it is open. On a
  // failure the file stays closed.
  void open_with(Access access, bool create);
  // Opens the file to write it over, through the folder it is looked up in,
  // making it when there is none: an empty file, or one whose first bytes
  // are keldrave's, is then cut to length 0; any other is left as it is and
  // refused (Operation::refuse, kFileInUse). What is looked at is the file
  // the handle holds, so that a file moved in at the name before the open is
  // never written over.
  void open_to_write_over(const OwnFileKind& kind);
  // Records 103 and gives false when the file is not open.
  bool must_be_open(Operation operation);
  // Records a failure of this file.
  void fail(int code, Operation operation);
  FileSystem& fs() { return runtime_.file_system(); }
  // Called just before the handle closes.
  virtual void before_close() {}

  Runtime& runtime_;
  std::string name_;
  bool open_ = false;
  int handle_ = -1;
  int64_t size_ = 0;  // as opened, grown by the run's own writes
};

// A file that the run only reads (the WAD). Every read names its byte
// position.
class InputFile : public File {
 public:
  using File::File;

  MayFail open() {
    open_with(Access::read_only, false);
    return {};
  }
  // The size of the file now, when another program has cut it while the run
  // reads it: the smaller of its size when opened, which bounds the run's
  // reads, and the system's size now.
  int64_t size_now();
  // Reads up to dst.size() bytes from byte position pos; fewer at the end of
  // the file, and none outside it, are no failure. A failure delivers 0
  // bytes and is given back, for the caller to say what it is: the read
  // error, or a runtime error at a check. Nothing is recorded.
  ReadOutcome read_at(int64_t pos, std::span<uint8_t> dst);
};

}  // namespace keldrave
