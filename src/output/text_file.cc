/*
 * Gathers appended text and writes it out by position: written_ is where the buffer's first byte
 * belongs in the file. After a failed write the position still advances, but nothing more is
 * written.
 */
#include "output/text_file.h"

#include <span>

namespace keldrave {

void TextFile::append(std::string_view text) {
  buffer_ += text;
  if (buffer_.size() >= kBufferBytes) write_out();
}

void TextFile::overwrite(uint64_t at, std::string_view text) {
  // The buffer goes out first, as it may still hold the bytes to be replaced; a later flush would
  // put the old text back.
  write_out();
  put(at, text);
}

void TextFile::write_out() {
  put(written_, buffer_);
  written_ += buffer_.size();
  buffer_.clear();
}

void TextFile::put(uint64_t at, std::string_view bytes) {
  runtime_.poll_interrupt();
  // Only a page whose create succeeded is written: the run stops otherwise.
  if (failed_ || bytes.empty()) return;
  IoResult put = fs().write_at(handle_, static_cast<int64_t>(at),
                               std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  if (put.code != 0 || put.count < bytes.size()) {
    failed_ = true;
    if (put.code != 0) return fail(put.code, Operation::write);
    runtime_.record_failure({kShortWrite, Operation::write, name_, {put.cause, put.count, bytes.size()}});
  }
}

}  // namespace keldrave
