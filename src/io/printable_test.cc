#include "io/printable.h"

#include <gtest/gtest.h>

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
      {"their neighbours pass", "\u00A0\u2027\u202F\u2065\u206A\u061B",
       "\u00A0\u2027\u202F\u2065\u206A\u061B"},
      // A backslash in a name never reads as the start of an escape.
      {"backslash and quote", R"(bs\x1B.wad "q")", R"(bs\\x1B.wad \"q\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(printable(c.text, Backslash::escaped), c.shown);
  }
}

TEST(Printable, APathSeparatorOnWindowsStaysAsItIs) {
  EXPECT_EQ(printable("C:\\GAMES\\\u202E.wad", Backslash::separator), "C:\\GAMES\\\\u202E.wad");
  EXPECT_EQ(printable("C:\\GAMES\\DOOM.WAD", Backslash::escaped), "C:\\\\GAMES\\\\DOOM.WAD");
}

}  // namespace
}  // namespace keldrave
