// Small helpers for text: letter case, as the game and this program's
// messages take it (the letters a to z only, every other byte as it is),
// and numbers written out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace keldrave {

constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = upper(c);
  return result;
}

inline std::string lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = lower(c);
  return result;
}

// A number in decimal digits, with a "-" before a negative one.
inline std::string number(int64_t value) { return std::to_string(value); }

}  // namespace keldrave
