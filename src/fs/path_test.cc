#include "fs/path.h"

#include <gtest/gtest.h>

namespace keldrave {
namespace {

constexpr PathStyle kPosix = PathStyle::posix;
constexpr PathStyle kWin = PathStyle::windows;

TEST(Path, JoinsANameToItsFolderInEachStyle) {
  struct Case {
    PathStyle style;
    const char* folder;
    const char* name;
    const char* path;
  } cases[] = {
      {kPosix, "", "W.DAT", "W.DAT"},  // the current folder: the name alone
      {kWin, "", "W.DAT", "W.DAT"},
      {kPosix, "out", "W.DAT", "out/W.DAT"},
      {kWin, "out", "W.DAT", "out\\W.DAT"},
      {kPosix, "out/", "W.DAT", "out/W.DAT"},  // no second separator
      {kWin, "out/", "W.DAT", "out/W.DAT"},
      {kWin, "out\\", "W.DAT", "out\\W.DAT"},
      {kPosix, "out\\", "W.DAT", "out\\/W.DAT"},  // a backslash is a letter of a POSIX name
      {kPosix, "/", "W.DAT", "/W.DAT"},
      {kWin, "\\", "W.DAT", "\\W.DAT"},
      {kWin, "C:", "W.DAT", "C:W.DAT"},  // the current folder of drive C
      {kPosix, "C:", "W.DAT", "C:/W.DAT"},
      {kWin, "C:\\", "W.DAT", "C:\\W.DAT"},
      {kWin, R"(\\server\share)", "W.DAT", R"(\\server\share\W.DAT)"},
      {kPosix, "/a/b", "W.DAT", "/a/b/W.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.style == kWin ? "windows: " : "posix: ") + c.folder);
    EXPECT_EQ(join(c.folder, c.name, c.style), c.path);
  }
}

TEST(Path, SplitsAPathIntoFolderAndNameInEachStyle) {
  struct Case {
    PathStyle style;
    const char* path;
    const char* folder;
    const char* name;
  } cases[] = {
      {kPosix, "a/b", "a", "b"},
      {kWin, "a/b", "a", "b"},
      {kPosix, "/a", "/", "a"},  // a name in the root keeps the root as its folder
      {kWin, "/a", "/", "a"},
      {kWin, "\\a", "\\", "a"},
      {kPosix, "a", ".", "a"},  // no folder: the current one
      {kWin, "a", ".", "a"},
      {kPosix, "dir\\name", ".", "dir\\name"},
      {kWin, "dir\\name", "dir", "name"},
      {kPosix, "a/b/c", "a/b", "c"},
      {kWin, "a\\b/c", "a\\b", "c"},
      {kWin, "a/b\\c", "a/b", "c"},
      {kPosix, "a/", "a", ""},  // a trailing separator leaves no name
      {kWin, "a\\", "a", ""},
      {kPosix, "", ".", ""},
      {kWin, "C:\\W.DAT", "C:\\", "W.DAT"},  // the root of a drive
      {kWin, "C:/W.DAT", "C:/", "W.DAT"},
      {kWin, "C:W.DAT", "C:.", "W.DAT"},  // the current folder of the drive
      {kPosix, "C:W.DAT", ".", "C:W.DAT"},
      {kPosix, "C:\\W.DAT", ".", "C:\\W.DAT"},
      {kWin, "C:\\out\\W.DAT", "C:\\out", "W.DAT"},
      {kWin, R"(\\server\share\W.DAT)", R"(\\server\share)", "W.DAT"},
      {kPosix, "//server/share/W.DAT", "//server/share", "W.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.style == kWin ? "windows: " : "posix: ") + c.path);
    SplitPath parts = split(c.path, c.style);
    EXPECT_EQ(parts.folder, c.folder);
    EXPECT_EQ(parts.name, c.name);
  }
}

// Names of files a run is about to make, which need not exist yet: the
// folder of the PNG files named as the index file it would be, say.
TEST(Path, TellsPathsAlikeAsWrittenInEachStyle) {
  struct Case {
    const char* a;
    const char* b;
    PathStyle style;
    bool same;
  } cases[] = {
      {"x2/WALLLIST.DAT", "x2/WALLLIST.DAT", kPosix, true},
      {"x2/WALLLIST.DAT", "x2\\WALLLIST.DAT", kWin, true},     // either separator
      {"x2/WALLLIST.DAT", "x2\\WALLLIST.DAT", kPosix, false},  // a backslash is a letter
      {"a/b\\c.html", "A\\B/C.HTML", kWin, true},              // letter case aside
      {"a/b/c.html", "A/B/C.HTML", kPosix, false},
      {"p.html", "./p.html", kPosix, true},  // the current folder said or not
      {"C:p.html", "p.html", kWin, false},   // drive C's current folder
      {"a/p.html", "b/p.html", kPosix, false},
      {"out/", "out", kPosix, false},  // a name that ends in a separator names a folder
      {"\\", "/", kWin, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.b);
    EXPECT_EQ(same_as_written(c.a, c.b, c.style), c.same);
    EXPECT_EQ(same_as_written(c.b, c.a, c.style), c.same);
  }
}

TEST(Path, TellsAbsolutePathsAndSeparatorsInEachStyle) {
  struct Case {
    const char* path;
    bool posix;
    bool windows;
  } cases[] = {
      {"/a", true, true},
      {"\\a", false, true},
      {"C:\\a", false, true},
      {"C:", false, true},
      {"C:a", false, true},
      {R"(\\server\share)", false, true},
      {"//server/share", true, true},
      {"a/b", false, false},
      {"a\\b", false, false},
      {".", false, false},
      {"", false, false},
      {"..\\a", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(is_absolute(c.path, kPosix), c.posix);
    EXPECT_EQ(is_absolute(c.path, kWin), c.windows);
  }
  EXPECT_EQ(separator(kPosix), '/');
  EXPECT_EQ(separator(kWin), '\\');
  EXPECT_TRUE(is_separator('/', kWin));
  EXPECT_TRUE(is_separator('\\', kWin));
  EXPECT_FALSE(is_separator('\\', kPosix));
  EXPECT_FALSE(is_separator(':', kWin));
  // The program's own style is its system's.
  EXPECT_EQ(kPathStyle, kWindows ? kWin : kPosix);
}

}  // namespace
}  // namespace keldrave
