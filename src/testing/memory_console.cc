#include "testing/memory_console.h"

#include <algorithm>
#include <cerrno>

#include "fs/error_code.h"

namespace keldrave {

IoResult MemoryConsole::write_out(std::span<const uint8_t> src) {
  if (signals != 0 && !src.empty()) {
    --signals;
    return {code_from_errno(EINTR), 0};
  }
  size_t count = space_left ? std::min(src.size(), *space_left) : src.size();
  if (waits_after) {
    count = std::min(count, *waits_after - std::min(out.size(), *waits_after));
    if (count == 0 && !src.empty()) {
      interrupt = true;
      return {code_from_errno(EINTR), 0};
    }
  }
  if (count == 0 && !src.empty() && full_code != 0) return {full_code, 0};
  if (space_left) *space_left -= count;
  out.append(reinterpret_cast<const char*>(src.data()), count);
  writes.push_back(count);
  return {0, count, count < src.size() ? code_from_errno(ENOSPC) : 0};
}

bool MemoryConsole::warn(std::string_view line) {
  std::string text(line);
  text += '\n';
  return warn_text(text);
}

bool MemoryConsole::warn_text(std::string_view text) {
  if (error_waits_after && err.size() + text.size() > *error_waits_after) {
    err.append(text, 0, *error_waits_after - std::min(err.size(), *error_waits_after));
    interrupt = true;
    return false;
  }
  err += text;
  return true;
}

bool MemoryConsole::writes_to(Stream stream, const std::string& name) const {
  const std::optional<std::string>& file = stream == Stream::output ? output_file : error_file;
  return file == name;
}

bool MemoryConsole::interrupted() const {
  ++looks;
  return interrupt || (interrupt_after_looks && looks > *interrupt_after_looks);
}

}  // namespace keldrave
