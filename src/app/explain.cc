#include "app/explain.h"

#include "fs/error_code.h"
#include "io/printable.h"

namespace keldrave {
namespace {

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
    case Operation::lock:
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

// A folder by its path; the current one by its absolute path.
std::string folder_shown(const std::string& folder, const FileSystem& fs) {
  return shown(folder == "." ? fs.current_directory() : folder);
}

std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

std::string shown(std::string_view text) { return printable(text, kBackslashInPaths); }

std::string failure_words(const Failure& failure, const FileSystem& fs) {
  std::string reason;
  if (failure.code == kShortWrite) {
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
  if (failure.operation == Operation::lock) {
    return std::string(kPrefix) + "another keldrave run is writing in " + folder_shown(failure.file, fs) +
           "; one run at a time writes in a folder";
  }
  if (failure.operation == Operation::create && fs.is_symbolic_link(failure.file)) {
    return std::string(kPrefix) + shown(failure.file) +
           " is a symbolic link; keldrave writes only ordinary files";
  }
  std::string file = failure.file == kStandardOutput ? "to standard output" : shown(failure.file);
  std::string where;
  if (failure.operation == Operation::create) where = " in " + shown(fs.current_directory());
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
  if (code != kNoSuchFile || path.find_first_of("/\\") != std::string::npos) return lines;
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
      untouched.push_back(name);
    } else if (it->second == Made::complete) {
      complete.push_back(name);
    } else {
      incomplete.push_back(name);
    }
  }
  for (const std::string& name : files.intermediate) {
    auto it = made.find(name);
    if (it != made.end() && it->second != Made::removed) left_over.push_back(name);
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
