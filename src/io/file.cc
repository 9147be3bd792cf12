#include "io/file.h"

namespace keldrave {

File::~File() {
  if (open_) fs().close(handle_);
}

void File::open_with(Access access, bool create) {
  runtime_.poll_interrupt();
  if (open_) close();
  Opened opened = create ? fs().create(name_) : fs().open(name_, access);
  if (opened.code != 0) return runtime_.record_failure(opened.code);
  open_ = true;
  handle_ = opened.handle;
  size_ = opened.size;
}

bool File::must_be_open() {
  if (!open_) runtime_.record_failure(kNotOpen);
  return open_;
}

void File::close() {
  runtime_.poll_interrupt();
  if (!must_be_open()) return;
  before_close();
  open_ = false;
  if (int code = fs().close(handle_); code != 0) runtime_.record_failure(code);
}

size_t WadFile::read_at(int64_t pos, std::span<uint8_t> dst) {
  runtime_.poll_interrupt();
  if (!must_be_open()) return 0;
  Transferred read = fs().read_at(handle_, pos, dst);
  if (read.code != 0) {
    runtime_.record_failure(read.code);
    return 0;
  }
  return read.count;
}

}  // namespace keldrave
