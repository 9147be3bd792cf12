// A file of the run, named when it is made and closed when it goes out of
// scope. Its operations record a failure in the runtime and give MayFail
// (io/may_fail.h); a close at the end of the scope reports nothing, as the
// end of the process would.
#pragma once

#include <cstdint>
#include <string>

#include "fs/file_system.h"
#include "io/runtime.h"

namespace keldrave {

class File {
 public:
  File(Runtime& runtime, std::string name) : runtime_(runtime), name_(std::move(name)) {}
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  virtual ~File();

  const std::string& name() const { return name_; }
  bool is_open() const { return open_; }
  // Bytes in the file as it was opened, and as the run's writes grew it.
  int64_t size() const { return size_; }
  // Afterwards the file is closed, even when the file system reports a
  // failure; a file that is not open fails with 103.
  MayFail close();

 protected:
  // Opens or creates the file; the file is closed first if it is open. On a
  // failure the file stays closed.
  void open_with(Access access, bool create);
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

// What a read of an input file gave: the bytes delivered, and its failure
// (code 0: none), which is also recorded as the run's pending failure, so
// that the caller can say by its next call what the failure is: the read
// error, or a runtime error at a check.
struct ReadOutcome {
  size_t count = 0;
  Failure failure;
  bool failed() const { return failure.code != 0; }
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
  // bytes and is given back, as well as recorded.
  ReadOutcome read_at(int64_t pos, std::span<uint8_t> dst);
};

}  // namespace keldrave
