#include "io/printable.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "io/invisible_ranges.h"

namespace keldrave {
namespace {

// The code point of the UTF-8 sequence that starts at text[i], and its
// length; length 0 when the bytes there are not one.
struct Decoded {
  char32_t code_point = 0;
  size_t length = 0;
};

Decoded decode(std::string_view text, size_t i) {
  auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  uint8_t lead = byte(i);
  size_t n = lead < 0x80             ? 1
             : (lead & 0xE0) == 0xC0 ? 2
             : (lead & 0xF0) == 0xE0 ? 3
             : (lead & 0xF8) == 0xF0 ? 4
                                     : 0;
  if (n == 0 || i + n > text.size()) return {};
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return {};
  }
  // No overlong forms, no surrogates, nothing past U+10FFFF.
  if (n == 2 && lead < 0xC2) return {};
  if (n == 3 && lead == 0xE0 && byte(i + 1) < 0xA0) return {};
  if (n == 3 && lead == 0xED && byte(i + 1) >= 0xA0) return {};
  if (n == 4 && lead == 0xF0 && byte(i + 1) < 0x90) return {};
  if (n == 4 && (lead > 0xF4 || (lead == 0xF4 && byte(i + 1) >= 0x90))) return {};
  constexpr std::array<uint8_t, 5> kLeadBits = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t code_point = lead & kLeadBits[n];
  for (size_t k = 1; k < n; ++k) code_point = (code_point << 6) | (byte(i + k) & 0x3F);
  return {code_point, n};
}

// The characters that break a line where a terminal or a viewer shows it
// (the line and paragraph separators), and those that draw nothing of their
// own: format characters, among them the bidirectional marks, embeddings,
// overrides and isolates, which reorder the text around them, and the
// default ignorable ones.
bool breaks_or_is_invisible(char32_t c) {
  if (c == 0x2028 || c == 0x2029) return true;
  auto after =
      std::upper_bound(kInvisibleRanges.begin(), kInvisibleRanges.end(), c,
                       [](char32_t point, const CodePointRange& range) { return point < range.first; });
  return after != kInvisibleRanges.begin() && c <= std::prev(after)->last;
}

std::string hex(const char* format, unsigned value) {
  std::array<char, 16> text{};  // room for any unsigned value the format may print
  std::snprintf(text.data(), text.size(), format, value);
  return text.data();
}

// With no backslash given, the backslash and the double quote stay as they
// are.
std::string escaped(std::string_view text, std::optional<Backslash> backslash) {
  std::string result;
  for (size_t i = 0; i < text.size();) {
    Decoded decoded = decode(text, i);
    char32_t c = decoded.code_point;
    if (decoded.length == 0 || c < 0x20 || c == 0x7F) {
      result += hex("\\x%02X", static_cast<uint8_t>(text[i]));
      ++i;
      continue;
    }
    if ((c >= 0x80 && c <= 0x9F) || breaks_or_is_invisible(c)) {
      result += hex(c > 0xFFFF ? "\\U%08X" : "\\u%04X", static_cast<unsigned>(c));
    } else if (c == '\\' && backslash) {
      result += *backslash == Backslash::escaped ? "\\\\" : "\\";
    } else if (c == '"' && backslash) {
      result += "\\\"";
    } else {
      result.append(text.substr(i, decoded.length));
    }
    i += decoded.length;
  }
  return result;
}

}  // namespace

std::string printable(std::string_view text, Backslash backslash) { return escaped(text, backslash); }

std::string visible(std::string_view text) { return escaped(text, std::nullopt); }

}  // namespace keldrave
