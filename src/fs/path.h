// Paths as the system writes them: which characters separate folders, which
// paths begin at a root, and a path's folder and name. The style is a
// parameter, so that both systems' rules run, and are tested, on either;
// the program uses the style of the system it is built for.
#pragma once

#include <string>
#include <string_view>

namespace keldrave {

#ifdef _WIN32
inline constexpr bool kWindows = true;
#else
inline constexpr bool kWindows = false;
#endif

enum class PathStyle {
  posix,    // "/" separates folders
  windows,  // "\" and "/" separate folders; "C:" names a drive
};

// The style of the system this program is built for.
inline constexpr PathStyle kPathStyle = kWindows ? PathStyle::windows : PathStyle::posix;

// The separator that join() puts between a folder and a name.
char separator(PathStyle style = kPathStyle);
// Whether c separates folders.
bool is_separator(char c, PathStyle style = kPathStyle);

// Whether the path begins at a root: "/"; on Windows also "\" and a drive
// ("C:\", and "C:", the drive's own current folder), which the current
// folder of the run does not complete.
bool is_absolute(std::string_view path, PathStyle style = kPathStyle);

// The path of a name in a folder: the name alone for an empty folder, no
// separator added after one that ends the folder already (or after a
// drive's colon on Windows).
std::string join(std::string_view folder, std::string_view name, PathStyle style = kPathStyle);

struct SplitPath {
  std::string folder;
  std::string name;
};
// A path's folder and its last part. The folder is "." for a path without
// one, the root itself for a name in a root ("/", and on Windows "\", "C:\"),
// and "C:." for a name after a drive's colon, in that drive's current
// folder. A path that ends in a separator has an empty name.
SplitPath split(std::string_view path, PathStyle style = kPathStyle);

// Whether two paths name the same place as they are written, whatever is
// there: part by part, one separator as good as another, and on Windows the
// letters A to Z alike in either case. For names that need not exist yet.
bool same_as_written(std::string_view a, std::string_view b, PathStyle style = kPathStyle);

}  // namespace keldrave
