// Text from a path or a WAD as standard error shows it. One rule for paths
// and lump names alike: valid UTF-8 passes as it is, but for what could hide
// a character, reorder the line or break it on a terminal or in a viewer,
// and for the two characters that the escapes and the quotes around names
// use:
// - control characters (below 0x20, and 0x7F) and bytes that are not part of
//   valid UTF-8: \xNN;
// - the C1 controls (U+0080 to U+009F) and the Unicode format and separator
//   characters that reorder or break a line (U+061C, U+200E, U+200F, U+2028,
//   U+2029, U+202A to U+202E, U+2066 to U+2069): \u and four hex digits;
// - the backslash: \\ (but a path's separator on Windows, as it is);
// - the double quote: \".
// So whatever a name holds, what is shown reads back to one name.
#pragma once

#include <string>
#include <string_view>

namespace keldrave {

// What a backslash in the text is.
enum class Backslash {
  escaped,    // a character like any other: shown as \\ .
  separator,  // a path's separator, as on Windows: shown as it is
};

std::string printable(std::string_view text, Backslash backslash);

// What a backslash is in a path on this system.
#ifdef _WIN32
inline constexpr Backslash kBackslashInPaths = Backslash::separator;
#else
inline constexpr Backslash kBackslashInPaths = Backslash::escaped;
#endif

}  // namespace keldrave
