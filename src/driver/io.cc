/*
 * Carries out the file operations and console statements of a run on top of a FileSystem and a
 * Console. An operation checks the file variable's state, calls the file system with an explicit
 * position, and leaves any code in INOUTRES, where it stays until taken or replaced by a later
 * failure. Console text collects in buffer_ and goes out when that fills, after each statement on
 * a terminal, or at a stop. Whoever catches Stop must call write_out_at_stop, or text still in the
 * buffer is lost.
 */
#include "driver/io.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace keldrave {

// Operations call this before they touch the file or the console, so an interrupted create, for
// example, makes no file.
void Io::poll_interrupt() const {
  if (console_.interrupted()) stop(kInterruptStatus);
}

void Io::bind(FileVar& file, std::string name) {
  file.name = std::move(name);
  file.bound = true;
  file.open = false;
}

// Makes the file variable open on what the file system opened, at position
// 0, or records the failure and leaves it closed.
void Io::take(FileVar& file, const Opened& opened, uint16_t record_size) {
  if (opened.code != 0) return fail(opened.code);
  // The right side is built in full before it is assigned, so file.name survives being copied from
  // the variable it replaces.
  file = {file.name, true, true, opened.handle, record_size, 0, opened.size};
}

void Io::open_for_reading(FileVar& file, uint16_t record_size) {
  poll_interrupt();
  // A failure of this close stays in INOUTRES even when the open below succeeds, since success
  // never clears the code.
  if (file.open) close(file);
  if (!file.bound) return fail(kNotBound);
  // FILEMODE is looked at here only, so changing it affects later opens and not files already
  // open.
  Opened opened = fs_.open(file.name, FILEMODE == 0 ? Access::read_only : Access::read_write);
  take(file, opened, record_size);
}

void Io::create(FileVar& file, uint16_t record_size) {
  poll_interrupt();
  if (file.open) close(file);
  if (!file.bound) return fail(kNotBound);
  Opened opened = fs_.create(file.name);
  take(file, opened, record_size);
}

size_t Io::read_with_count(FileVar& file, uint8_t* dst, size_t n) {
  poll_interrupt();
  if (!file.open) {
    fail(kNotOpen);
    return 0;
  }
  Transferred read = fs_.read_at(file.handle, file.position, dst, n * file.record_size);
  if (read.code != 0) {
    fail(read.code);
    return 0;
  }
  // The position moves by bytes, not by whole records: with 10 bytes left and 4-byte records, the
  // result is 2 but the position advances by 10.
  file.position += static_cast<int64_t>(read.count);
  return read.count / file.record_size;
}

void Io::read_record(FileVar& file, uint8_t* dst) {
  poll_interrupt();
  if (!file.open) return fail(kNotOpen);
  Transferred read = fs_.read_at(file.handle, file.position, dst, file.record_size);
  if (read.code != 0) return fail(read.code);
  // A short record still moves the position, so a loop on end_of_file comes to its end.
  file.position += static_cast<int64_t>(read.count);
  if (read.count < file.record_size) fail(kShortRecord);
}

void Io::write_record(FileVar& file, const uint8_t* src) {
  poll_interrupt();
  if (!file.open) return fail(kNotOpen);
  Transferred written = fs_.write_at(file.handle, file.position, src, file.record_size);
  if (written.code != 0) return fail(written.code);
  file.position += static_cast<int64_t>(written.count);
  // Overwriting inside the file leaves size alone; only a write that ends beyond it raises it.
  file.size = std::max(file.size, file.position);
  if (written.count < file.record_size) fail(kShortWrite);
}

void Io::seek(FileVar& file, int32_t record) {
  poll_interrupt();
  if (!file.open) return fail(kNotOpen);
  // Widened before multiplying: record 1,000,000,000 of 4 bytes lies at 4,000,000,000, which does
  // not fit 32 bits.
  file.position = static_cast<int64_t>(record) * file.record_size;
}

int32_t Io::position(FileVar& file) {
  if (!file.open) {
    fail(kNotOpen);
    return 0;
  }
  return static_cast<int32_t>(file.position / file.record_size);
}

bool Io::end_of_file(FileVar& file) {
  if (!file.open) {
    fail(kNotOpen);
    return false;
  }
  return file.position >= file.size;
}

void Io::close(FileVar& file) {
  poll_interrupt();
  if (!file.open) return fail(kNotOpen);
  // Marked closed before the call, so a close that fails is not tried again on the same handle.
  file.open = false;
  if (int code = fs_.close(file.handle); code != 0) fail(code);
}

void Io::erase(FileVar& file) {
  poll_interrupt();
  if (!file.bound) return fail(kNotBound);
  if (int code = fs_.remove(file.name); code != 0) fail(code);
}

int Io::take_status() {
  int code = INOUTRES;
  INOUTRES = 0;
  return code;
}

void Io::check(Site site) {
  if (INOUTRES == 0) return;
  // INOUTRES is signed 16-bit; going through uint16_t brings a code such as 40000, held as -25536,
  // back to 40000.
  int code = static_cast<uint16_t>(INOUTRES);
  write_out_at_stop();
  auto place = static_cast<uint32_t>(site);
  // The longest report has 35 characters, with a five-digit code, so it is never cut and n is its
  // true length.
  char report[48];
  int n = std::snprintf(report, sizeof report, "Runtime error %03d at %04X:%04X.\r\n", code,
                        static_cast<unsigned>(place >> 16), static_cast<unsigned>(place & 0xFFFF));
  // A normal statement would write nothing here, because INOUTRES still holds the code.
  write_directly(reinterpret_cast<const uint8_t*>(report), static_cast<size_t>(n));
  stop(code);
}

void Io::write(std::string_view text) { statement(text, false, false); }

void Io::writeln(std::string_view text) { statement(text, true, false); }

void Io::writeln_regardless(std::string_view text) { statement(text, true, true); }

void Io::statement(std::string_view text, bool line_end, bool regardless) {
  poll_interrupt();
  if (INOUTRES != 0 && !regardless) return;
  put(text);
  if (line_end) put(kLineEnd);
  // On a terminal each statement shows at once; into a file or a pipe the
  // text waits until the buffer is full or the run stops.
  if (console_.is_char_device()) write_out();
}

void Io::put(std::string_view text) {
  while (!text.empty()) {
    size_t n = std::min(text.size(), buffer_.size() - used_);
    std::memcpy(buffer_.data() + used_, text.data(), n);
    used_ += n;
    text.remove_prefix(n);
    // Emptying a full buffer at once leaves room for at least one byte on the next pass, so the
    // loop always advances.
    if (used_ == buffer_.size()) write_out();
  }
}

// Writes the buffer out. A failure records its code and drops the text; an
// interrupt keeps what has not gone out yet, for the stop to write.
void Io::write_out() {
  size_t done = 0;
  while (done < used_) {
    if (console_.interrupted()) {
      std::memmove(buffer_.data(), buffer_.data() + done, used_ - done);
      used_ -= done;
      stop(kInterruptStatus);
    }
    Transferred put = console_.write_out(buffer_.data() + done, used_ - done);
    // Nothing went out; going round again reaches the interrupt test above before the next
    // attempt.
    if (put.code == code_from_errno(EINTR)) continue;
    if (put.code != 0) {
      fail(put.code);
      break;
    }
    if (put.count == 0) {
      // Taking no bytes without a code counts as a failure, since retrying could loop forever.
      fail(kShortWrite);
      break;
    }
    done += put.count;
  }
  used_ = 0;
}

void Io::write_out_at_stop() {
  write_directly(buffer_.data(), used_);
  used_ = 0;
}

// Neither records failures nor polls for an interrupt, so it cannot throw while a stop is already
// under way.
void Io::write_directly(const uint8_t* data, size_t n) {
  size_t done = 0;
  while (done < n) {
    Transferred put = console_.write_out(data + done, n - done);
    if (put.code == code_from_errno(EINTR)) continue;
    if (put.code != 0 || put.count == 0) return;
    done += put.count;
  }
}

}  // namespace keldrave
