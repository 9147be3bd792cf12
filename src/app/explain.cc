#include "app/explain.h"

#include <array>
#include <cstdio>

#include "fs/error_code.h"

namespace keldrave {
namespace {

std::string escaped(uint8_t byte) {
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "\\x%02X", byte);
  return text.data();
}

// The length of the UTF-8 sequence that starts at text[i], or 0 when the
// bytes there are not one.
size_t utf8_length(std::string_view text, size_t i) {
  auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  uint8_t lead = byte(i);
  size_t n = lead < 0x80             ? 1
             : (lead & 0xE0) == 0xC0 ? 2
             : (lead & 0xF0) == 0xE0 ? 3
             : (lead & 0xF8) == 0xF0 ? 4
                                     : 0;
  if (n == 0 || i + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  // No overlong forms, no surrogates, nothing past U+10FFFF.
  if (n == 2 && lead < 0xC2) return 0;
  if (n == 3 && lead == 0xE0 && byte(i + 1) < 0xA0) return 0;
  if (n == 3 && lead == 0xED && byte(i + 1) >= 0xA0) return 0;
  if (n == 4 && lead == 0xF0 && byte(i + 1) < 0x90) return 0;
  if (n == 4 && (lead > 0xF4 || (lead == 0xF4 && byte(i + 1) >= 0x90))) return 0;
  return n;
}

std::string verb(Operation operation) {
  switch (operation) {
    case Operation::open:
      return "cannot open ";
    case Operation::create:
      return "cannot create ";
    case Operation::read:
      return "cannot read ";
    case Operation::write:
      return "cannot write ";
    case Operation::close:
      return "cannot close ";
    case Operation::remove:
      return "cannot delete ";
    case Operation::allocate:
      break;
  }
  return "";
}

// "A", "A and B", "A, B and C".
std::string listed(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i != 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

std::string shown(std::string_view text) {
  std::string result;
  for (size_t i = 0; i < text.size();) {
    auto byte = static_cast<uint8_t>(text[i]);
    size_t n = utf8_length(text, i);
    if (n == 0 || byte < 0x20 || byte == 0x7F) {
      result += escaped(byte);
      ++i;
    } else {
      result.append(text.substr(i, n));
      i += n;
    }
  }
  return result;
}

std::string failure_words(const Failure& failure, const FileSystem& fs) {
  std::string reason;
  if (!failure.reason.empty()) {
    reason = failure.reason;
  } else if (failure.code == kShortWrite) {
    reason = "disk full (a write put out fewer bytes than it was given)";
  } else if (failure.code == kShortRecord) {
    reason = "the file ends inside a record";
  } else if (failure.code == kNotOpen) {
    reason = "the file is not open";
  } else if (failure.code == kFileInUse && failure.operation == Operation::create) {
    reason = "it is the WAD being read";
  } else {
    reason = fs.reason(failure.code);
  }
  if (failure.operation == Operation::allocate) return std::string(kPrefix) + "out of memory: " + reason;
  std::string file = failure.file == kStandardOutput ? "to standard output" : shown(failure.file);
  // A name with a folder of its own says where it is.
  std::string where;
  if (failure.operation == Operation::create && failure.file.find_first_of("/\\") == std::string::npos) {
    where = " in " + shown(fs.current_directory());
  }
  return std::string(kPrefix) + verb(failure.operation) + file + where + ": " + reason;
}

std::vector<std::string> open_failure_words(const std::string& path, bool path_given, int code,
                                            const FileSystem& fs) {
  std::vector<std::string> lines{std::string(kPrefix) + "cannot open " + shown(path) + ": " +
                                 fs.reason(code)};
  if (path.starts_with('-')) {
    lines.push_back(std::string(kPrefix) + shown(path) +
                    " is not an option; the options are -h, --help and --version");
    return lines;
  }
  if (!path_given) {
    lines.push_back(std::string(kPrefix) +
                    "with no WAD named, keldrave reads DOOM.WAD in the current folder");
  }
  // ENOENT on POSIX systems, ERROR_FILE_NOT_FOUND on Windows.
  constexpr int kNotFound = 2;
  if (code != kNotFound || path.find_first_of("/\\") != std::string::npos) return lines;
  for (const std::string& name : fs.names_in_current_directory()) {
    if (name != path && upper(name) == upper(path)) {
      lines.push_back(std::string(kPrefix) + "there is " + shown(name) +
                      " here; to read it, name it: keldrave " + shown(name));
      break;
    }
  }
  return lines;
}

std::string files_left_words(const OutputFiles& files, const std::map<std::string, Made>& made) {
  std::vector<std::string> incomplete, left_over, untouched, complete;
  for (const std::string& name : files.results) {
    auto it = made.find(name);
    if (it == made.end()) {
      untouched.push_back(shown(name));
    } else if (it->second == Made::complete) {
      complete.push_back(shown(name));
    } else {
      incomplete.push_back(shown(name));
    }
  }
  for (const std::string& name : files.intermediate) {
    auto it = made.find(name);
    if (it != made.end() && it->second != Made::removed) left_over.push_back(shown(name));
  }
  std::vector<std::string> parts;
  auto say = [&](const std::vector<std::string>& names, const char* one, const char* many) {
    if (!names.empty()) parts.push_back(listed(names) + (names.size() == 1 ? one : many));
  };
  say(incomplete, " is incomplete", " are incomplete");
  say(left_over, " is left over", " are left over");
  say(complete, " is complete", " are complete");
  say(untouched, " is untouched", " are untouched");
  std::string line(kPrefix);
  for (size_t i = 0; i < parts.size(); ++i) line += (i == 0 ? "" : "; ") + parts[i];
  return line;
}

}  // namespace keldrave
