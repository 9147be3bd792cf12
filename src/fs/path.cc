#include "fs/path.h"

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

}  // namespace keldrave
