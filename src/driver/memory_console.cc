/*
 * Keeps console output in memory for tests, recording the size of each write.
 */
#include "driver/memory_console.h"

#include <algorithm>

namespace keldrave {

Transferred MemoryConsole::write_out(const uint8_t* src, size_t n) {
  size_t count = space_left ? std::min(n, *space_left) : n;
  // With full_code 0 a full console instead returns count 0 without a code.
  if (count == 0 && n != 0 && full_code != 0) return {full_code, 0};
  if (space_left) *space_left -= count;
  out.append(reinterpret_cast<const char*>(src), count);
  writes.push_back(count);
  return {0, count};
}

void MemoryConsole::warn(std::string_view line) {
  err.append(line);
  err += '\n';
}

bool MemoryConsole::interrupted() const { return interrupt; }

}  // namespace keldrave
