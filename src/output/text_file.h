// The text files a run writes beside the index, the page and the listing,
// and where their text goes. Text waits in a buffer and goes out in
// one call when kBufferBytes have gathered, before the top line is written
// over, and at the close. A write that fails records its failure in the
// runtime, for the next check of its writer, and the file writes nothing more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "io/file.h"

namespace keldrave {

// Where a page or a listing goes: appended text, and the top line written
// over once the counts are known.
class TextOut {
 public:
  virtual void append(std::string_view text) = 0;
  virtual void overwrite(uint64_t at, std::string_view text) = 0;
  // Bytes appended so far.
  virtual uint64_t appended() const = 0;

 protected:
  ~TextOut() = default;
};

// The file of a page or a listing.
class TextFile : public File, public TextOut {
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
