// Text from a path or a WAD as standard error shows it. One rule for paths
// and lump names alike: valid UTF-8 passes as it is, but for what could hide
// a character, reorder the line or break it on a terminal or in a viewer,
// and for the two characters that the escapes and the quotes around names
// use:
// - control characters (below 0x20, and 0x7F) and bytes that are not part of
//   valid UTF-8: \xNN;
// - the C1 controls (U+0080 to U+009F), the line and paragraph separators
//   (U+2028, U+2029), and every character that draws nothing of its own:
//   the format characters (general category Cf: among them the
//   bidirectional marks, embeddings, overrides and isolates, which reorder
//   the text around them, U+200B and U+FEFF) and the default ignorable code
//   points (U+115F, U+3164, the variation selectors, ...), as Unicode 15.1
//   lists them (io/invisible_ranges.h, written by
//   scripts/gen-invisible-table): \u and four hex digits, or \U and eight
//   past U+FFFF;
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

// The same escapes, but with the backslash and the double quote as they
// are: for text made of keldrave's own words and names already printable,
// which another escaping (the page's HTML) follows.
std::string visible(std::string_view text);

// What a backslash is in a path on this system.
#ifdef _WIN32
inline constexpr Backslash kBackslashInPaths = Backslash::separator;
#else
inline constexpr Backslash kBackslashInPaths = Backslash::escaped;
#endif

}  // namespace keldrave
