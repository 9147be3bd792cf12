#include "fs/path.h"

#include <algorithm>

namespace keldrave {

char separator(PathStyle style) { return style == PathStyle::windows ? '\\' : '/'; }

bool is_separator(char c, PathStyle style) { return c == '/' || (style == PathStyle::windows && c == '\\'); }

bool is_absolute(std::string_view path, PathStyle style) {
  if (!path.empty() && is_separator(path.front(), style)) return true;
  return style == PathStyle::windows && path.size() > 1 && path[1] == ':';
}

std::string join(std::string_view folder, std::string_view name, PathStyle style) {
  std::string path(folder);
  if (!folder.empty() && !is_separator(folder.back(), style) &&
      !(style == PathStyle::windows && folder.back() == ':')) {
    path += separator(style);
  }
  path += name;
  return path;
}

SplitPath split(std::string_view path, PathStyle style) {
  const std::string_view cuts = style == PathStyle::windows ? "/\\:" : "/";
  const size_t cut = path.find_last_of(cuts);
  if (cut == std::string_view::npos) return {".", std::string(path)};
  std::string name(path.substr(cut + 1));
  if (path[cut] == ':') return {std::string(path.substr(0, cut + 1)) + ".", name};
  const bool root = cut == 0 || (style == PathStyle::windows && path[cut - 1] == ':');
  return {std::string(path.substr(0, root ? cut + 1 : cut)), name};
}

bool same_as_written(std::string_view a, std::string_view b, PathStyle style) {
  if (a == b) return true;
  const SplitPath first = split(a, style);
  const SplitPath second = split(b, style);
  // A root, or a path that ends in a separator, is alike only as written.
  if (first.name.empty() || second.name.empty()) return false;
  // A folder that does not shorten its path ("." and a drive's "C:.") is the
  // end of it.
  if (first.folder == a || second.folder == b) return false;
  const auto folded = [style](char c) {
    return style == PathStyle::windows && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  };
  if (!std::equal(first.name.begin(), first.name.end(), second.name.begin(), second.name.end(),
                  [&](char x, char y) { return folded(x) == folded(y); }))
    return false;
  return same_as_written(first.folder, second.folder, style);
}

}  // namespace keldrave
