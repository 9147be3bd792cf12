#include "io/printable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "io/invisible_ranges.h"

namespace keldrave {
namespace {

TEST(Printable, EscapesWhatCouldHideReorderOrBreakALine) {
  struct Case {
    const char* what;
    std::string text;
    std::string shown;
  } cases[] = {
      {"ASCII, letters beyond it, blanks", "Zo\u00eb's WADs/doom2 \u00e9dition.wad",
       "Zo\u00eb's WADs/doom2 \u00e9dition.wad"},
      {"C0 controls and DEL",
       std::string("a\x00"
                   "b\x1B[2J\x7F\t",
                   9),
       R"(a\x00b\x1B[2J\x7F\x09)"},
      {"bytes that are not UTF-8", "\xC1\xFF\xE2\x80 \xED\xA0\x80", R"(\xC1\xFF\xE2\x80 \xED\xA0\x80)"},
      {"C1 controls", "\xC2\x80x\xC2\x9B[2J\xC2\x85", R"(\u0080x\u009B[2J\u0085)"},
      {"bidirectional controls", "\u202Ed\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069\u200E\u200F\u061C",
       R"(\u202Ed\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069\u200E\u200F\u061C)"},
      {"line and paragraph separators", "a\u2028b\u2029c", R"(a\u2028b\u2029c)"},
      {"their neighbours pass", "\u00A0\u2027\u202F\u2070\u061B", "\u00A0\u2027\u202F\u2070\u061B"},
      {"invisible characters", "a\u200Bb\u2060c\uFEFFd\u00ADe\u115Ff\u3164g\uFE0Fh",
       R"(a\u200Bb\u2060c\uFEFFd\u00ADe\u115Ff\u3164g\uFE0Fh)"},
      {"invisible characters past U+FFFF", "tag\U000E0041\U000E007F\U0001D173\U000E0100",
       R"(tag\U000E0041\U000E007F\U0001D173\U000E0100)"},
      // A backslash in a name never reads as the start of an escape.
      {"backslash and quote", R"(bs\x1B.wad "q")", R"(bs\\x1B.wad \"q\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(printable(c.text, Backslash::escaped), c.shown);
  }
}

// UTF-8 of one code point.
std::string utf8(char32_t c) {
  std::string text;
  if (c < 0x80) {
    text += static_cast<char>(c);
    return text;
  }
  if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  }
  return text + static_cast<char>(0x80 | (c & 0x3F));
}

TEST(Printable, EscapesBothEndsOfEachRangeAndNothingJustAfter) {
  // The ranges escaped besides the generated table of invisible characters.
  std::vector<CodePointRange> ranges = {{0x0080, 0x009F}, {0x2028, 0x2029}};
  ranges.insert(ranges.end(), kInvisibleRanges.begin(), kInvisibleRanges.end());
  // The table's own ends, written out for the ones users meet most.
  const CodePointRange named[] = {{0x0080, 0x009F}, {0x202A, 0x202E}, {0x2060, 0x206F},
                                  {0x200B, 0x200F}, {0xFE00, 0xFE0F}, {0xE0000, 0xE0FFF}};
  for (const CodePointRange& range : named) {
    EXPECT_TRUE(
        std::any_of(ranges.begin(), ranges.end(),
                    [&](const CodePointRange& r) { return r.first == range.first && r.last == range.last; }))
        << std::hex << static_cast<unsigned>(range.first);
  }
  char name[32];
  for (const CodePointRange& range : ranges) {
    for (char32_t c : {range.first, range.last}) {
      std::snprintf(name, sizeof name, c > 0xFFFF ? "\\U%08X" : "\\u%04X", static_cast<unsigned>(c));
      EXPECT_EQ(printable(utf8(c), Backslash::escaped), name);
    }
    const char32_t after = range.last + 1;
    if (std::none_of(ranges.begin(), ranges.end(),
                     [&](const CodePointRange& r) { return r.first <= after && after <= r.last; })) {
      EXPECT_EQ(printable(utf8(after), Backslash::escaped), utf8(after))
          << std::hex << static_cast<unsigned>(after);
    }
  }
  // U+2029 is followed by U+202A: the two ranges touch.
  EXPECT_EQ(printable(utf8(0x2029) + utf8(0x202A), Backslash::escaped), R"(\u2029\u202A)");
}

TEST(Printable, VisibleKeepsTheBackslashAndTheQuote) {
  EXPECT_EQ(visible("C:\\x \"q\" \u202E\x1B\U000E0001"), R"(C:\x "q" \u202E\x1B\U000E0001)");
  // What printable() gives passes as it is.
  const std::string shown = printable("a\\\"\u200B\x01", Backslash::escaped);
  EXPECT_EQ(visible(shown), shown);
}

TEST(Printable, APathSeparatorOnWindowsStaysAsItIs) {
  EXPECT_EQ(printable("C:\\GAMES\\\u202E.wad", Backslash::separator), "C:\\GAMES\\\\u202E.wad");
  EXPECT_EQ(printable("C:\\GAMES\\DOOM.WAD", Backslash::escaped), "C:\\\\GAMES\\\\DOOM.WAD");
}

}  // namespace
}  // namespace keldrave
