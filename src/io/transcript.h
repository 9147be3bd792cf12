// The run's standard output: the text of its write statements, which waits
// in a buffer of 128 bytes and goes out when the buffer is full, at each
// statement on a terminal, and at the end of the run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "fs/file_system.h"
#include "io/failure.h"

namespace keldrave {

class Transcript {
 public:
  explicit Transcript(Console& console) : console_(console) {}

  // Whether each statement shows at once.
  bool on_terminal() const { return console_.is_terminal(); }

  // Takes as much of the text as the buffer has room for; gives the rest.
  std::string_view take(std::string_view text);
  bool full() const { return used_ == buffer_.size(); }
  // The length of the buffer now, and dropping the text after such a mark.
  size_t mark() const { return used_; }
  void drop_after(size_t mark);

  struct Sent {
    int code = 0;              // a failure's code; 0 when none
    ShortWrite short_write;    // when the code is kShortWrite
    bool interrupted = false;  // the user pressed Ctrl-C first, or while a write waited
  };
  // Writes the buffer out, looking at the keyboard before each attempt. A
  // failure empties the buffer; an interrupt seen before an attempt keeps
  // what has not gone out, one that came while a write waited drops it.
  Sent write_out();
  // Writes the buffer out and empties it, whatever else is pending; only
  // Ctrl-C while a write waits stops it.
  Sent write_out_regardless() { return send_regardless(take_all()); }
  // Writes these bytes out after the buffer's, whatever is pending; only
  // Ctrl-C while a write waits stops it.
  Sent send_regardless(std::span<const uint8_t> bytes);

 private:
  std::span<const uint8_t> take_all();
  // The one loop that puts bytes on the console: again after a signal that
  // is not Ctrl-C, and until all are out, a failure, Ctrl-C while a write
  // waits, or (when watching) Ctrl-C before an attempt. Gives how many bytes
  // went out, or were dropped.
  size_t send(std::span<const uint8_t> bytes, bool watch_interrupt, Sent& sent);

  Console& console_;
  std::array<uint8_t, 128> buffer_{};
  size_t used_ = 0;
};

}  // namespace keldrave
