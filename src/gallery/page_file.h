// The file the gallery page goes to. Text waits in a buffer and goes out in
// one call when kBufferBytes have gathered, before the top line is written
// over, and at the close. A write that fails records its failure in the
// runtime, for the gallery's next check, and the file writes nothing more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "gallery/page.h"
#include "io/file.h"

namespace keldrave {

class PageFile : public File, public PageSink {
 public:
  static constexpr size_t kBufferBytes = size_t{64} * 1024;

  using File::File;

  // Makes the file, or cuts an existing one of this kind to length 0; one
  // of another kind is refused (File::open_to_write_over()).
  MayFail create(const OwnFileKind& kind) {
    open_to_write_over(kind);
    return {};
  }
  void append(std::string_view text) override;
  void overwrite(uint64_t at, std::string_view text) override;
  uint64_t appended() const override { return written_ + buffer_.size(); }

 private:
  void before_close() override { write_out(); }
  void write_out();
  void put(uint64_t at, std::string_view bytes);

  std::string buffer_;
  uint64_t written_ = 0;  // bytes that have gone out before the buffer's
  bool failed_ = false;
};

}  // namespace keldrave
