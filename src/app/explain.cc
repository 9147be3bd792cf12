/*
 * Turns failures, warnings and misused options into the English lines that the user reads. Nothing
 * is printed here: the functions return a string or a vector of lines, nearly all of them
 * beginning with kPrefix, and the caller decides where they go. failure_words() is the centre for
 * failed file operations and hands creation failures and short writes to helpers with wording of
 * their own. Paths pass through shown() before they enter a sentence. FileSystem is asked for the
 * system's reasons, and also for what stands on the disk when the words are built, which is after
 * the failure itself.
 */
#include "app/explain.h"

#include <algorithm>
#include <utility>

#include "fs/error_code.h"
#include "fs/path.h"
#include "io/printable.h"
#include "io/text.h"

namespace keldrave {
namespace {

// The words end in a space because the file name is appended directly. The last three operations
// give an empty text, since failure_words() has returned with its own sentence for them before it
// gets here. There is no default label, so a compiler that warns about unhandled enumerators can
// point out a new one.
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
    case Operation::refuse:
      break;
  }
  return "";
}

// "A", "A and B", "A, B and C".
std::string listed(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    // The separator goes in front of each name but the first: with three names, i = 1 gives ", "
    // and i = 2 gives " and ". An empty list leaves the text empty.
    if (i != 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

// A folder by its path; the current one by its absolute path.
std::string folder_shown(const std::string& folder, const FileSystem& fs) {
  // Only the exact text "." is replaced; another relative folder is shown as it was given.
  return shown(folder == "." ? fs.current_directory() : folder);
}

// Says as much as the record holds. With 10 of 64 bytes put out and no cause, the text is "a write
// put out only 10 of 64 bytes"; with a cause, it is the system's reason followed by "(10 of 64
// bytes went out)"; with a cause and nothing put out, the reason stands alone.
std::string short_write_words(const ShortWrite& short_write, const FileSystem& fs) {
  // A given of 0 means that there are no counts to report, so this must come before the counts are
  // put into words.
  if (short_write.given == 0) return "a write put out fewer bytes than it was given";
  std::string counts =
      std::to_string(short_write.put) + " of " + std::to_string(short_write.given) + " bytes";
  if (short_write.cause == 0) return "a write put out only " + counts;
  if (short_write.put == 0) return fs.reason(short_write.cause);
  return fs.reason(short_write.cause) + " (" + counts + " went out)";
}

// The folder of a file the run creates, as an absolute path, and the file's
// own name.
std::pair<std::string, std::string> folder_and_name(const std::string& file, const FileSystem& fs) {
  auto [folder, name] = split(file);
  // The current directory replaces "." instead of being joined with it, so the folder shown does
  // not end in a needless ".".
  if (folder == ".") return {fs.current_directory(), name};
  if (!is_absolute(folder)) folder = fs.current_directory() + separator() + folder;
  return {folder, name};
}

// Where the failed file is looked up: in the folder held for the run, or by
// its name.
FileAt looked_up(const Failure& failure) {
  // An empty at.name marks a failure without a held folder. Both the symbolic link test in
  // failure_words() and the kind test in create_failure_words() go through here, so they look at
  // the same entry.
  return failure.at.name.empty() ? FileAt{kAsGiven, failure.file} : failure.at;
}

// The tests run from the most specific knowledge to the least, and the first that matches gives
// the line: a reason carried by the failure, the WAD itself as the target, a folder in the way, a
// read-only file, a missing folder, and last the system's own reason.
std::string create_failure_words(const Failure& failure, const FileSystem& fs) {
  auto [folder, name] = folder_and_name(failure.file, fs);
  const std::string in = shown(name) + " in " + shown(folder);
  const FileKind kind = fs.kind_in(looked_up(failure).folder, looked_up(failure).name);
  std::string line(kPrefix);
  if (!failure.reason.empty()) return line + "cannot create " + in + ": " + failure.reason;
  if (failure.code == kFileInUse) return line + "cannot create " + in + ": it is the WAD being read";
  if (kind == FileKind::folder) return line + "cannot create " + in + ": there is a folder of that name";
  // Denied access is blamed on the file only when an ordinary file stands there. When nothing has
  // that name, the denial concerns something else and falls through to the system's reason below.
  if (kind == FileKind::file && is_access_denied(failure.code)) {
    return line + "cannot write over " + shown(name) + ", a read-only file, in " + shown(folder);
  }
  // Creating a file does not need the file to exist, so "not found" with nothing of that name
  // there points to the folder.
  if (kind == FileKind::none && is_not_found(failure.code)) {
    return line + "cannot create " + shown(name) + ": there is no folder " + shown(folder);
  }
  return line + "cannot create " + in + ": " + fs.reason(failure.code);
}

// The names, as many to a line as fit in 80 columns, on at most 8 lines:
// bare when they hold only letters, digits, "_" and "-", else quoted. When
// more names are left than fit, the eighth line ends "and N more". Empty
// names are said by their number in PNAMES, on a line of their own, which
// ends the same way when they are more than it holds.
void name_lines(const std::vector<PatchName>& names, std::vector<std::string>& lines) {
  constexpr size_t kColumns = 80;
  constexpr size_t kMaxLines = 8;
  // Names that can be shown and names that come out empty are kept apart, since the first are
  // packed into lines as words and the second can only be told by their number.
  std::vector<std::string> words;
  std::vector<std::string> empty;
  for (const PatchName& patch : names) {
    std::string word = printable_name(patch.name);
    if (word.empty()) {
      empty.push_back(std::to_string(patch.number));
      continue;
    }
    // The ranges are spelled out because std::isalnum depends on the locale and is undefined for
    // negative char values. A name with any other character, such as a space, is quoted, so that
    // it still reads as one word among words separated by blanks.
    bool bare = std::all_of(word.begin(), word.end(), [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
             c == '-';
    });
    if (!bare) word.insert(0, 1, '"').push_back('"');
    words.push_back(std::move(word));
  }
  auto more = [](size_t n) { return "and " + std::to_string(n) + " more"; };
  // Whether word fits on line, with room after it for what ends the line.
  auto fits = [&](const std::string& line, const std::string& word, const std::string& end) {
    // A line that holds only the prefix needs no blank before its first word. With 60 columns
    // used, a word of 8 fits alone (69), but not with "and 12 more" after it (60 + 1 + 8 + 1 + 11
    // = 81).
    const size_t blank = line.size() > kPrefix.size() ? 1 : 0;
    return line.size() + blank + word.size() + (end.empty() ? 0 : 1 + end.size()) <= kColumns;
  };
  auto add = [&](std::string& line, const std::string& word) {
    if (line.size() > kPrefix.size()) line += ' ';
    line += word;
  };
  std::string line(kPrefix);
  // Counts the finished lines only; the line being filled is number lines_of_names + 1.
  size_t lines_of_names = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    // A line with nothing but the prefix is not ended here, so a word too wide for any line is
    // still put on one instead of leaving an empty line before it.
    if (line.size() > kPrefix.size() && !fits(line, words[i], "")) {
      lines.push_back(line);
      line = kPrefix;
      ++lines_of_names;
    }
    // This becomes true right after the seventh line is pushed, so line is the bare prefix here
    // and i is the first word not yet placed.
    if (lines_of_names + 1 == kMaxLines) {
      // The last line: the words that fit with the count of the others
      // after them, unless all the rest fit.
      size_t end = i;
      // First try: all remaining words with no count. It is built in a copy, so that line is still
      // the bare prefix if the try fails.
      std::string last = line;
      for (; end < words.size() && fits(last, words[end], ""); ++end) add(last, words[end]);
      if (end < words.size()) {
        last = line;
        // Second try, from the bare prefix again. Room is kept for the count as it would stand
        // once words[end] is placed: with 100 words and end = 76, that is "and 23 more". If word
        // 77 then does not fit, the loop stops with end = 77 and the count added below is the same
        // 23. The count cannot be 0, because then the first try would have succeeded.
        for (end = i; end < words.size() && fits(last, words[end], more(words.size() - end - 1)); ++end) {
          add(last, words[end]);
        }
        add(last, more(words.size() - end));
      }
      line = last;
      // The words left over are covered by the count, so the outer loop must not go on to place
      // them.
      break;
    }
    add(line, words[i]);
  }
  // Pushes the line still being filled, the eighth included. When all names were empty, line is
  // the bare prefix and nothing is pushed.
  if (line.size() > kPrefix.size()) lines.push_back(line);
  if (!empty.empty()) {
    // The line opens with "and " only when other names were listed above it, which is when fewer
    // names are empty than were given.
    line = std::string(kPrefix) + (empty.size() < names.size() ? "and " : "") +
           (empty.size() == 1 ? "an empty name, number "
                              : std::to_string(empty.size()) + " empty names, numbers ");
    const std::string in = " in PNAMES";
    // As many numbers as fit, the first always.
    std::vector<std::string> numbers;
    // Tries ever longer lists and keeps the last that fits, stopping at the first that is too
    // wide. The rest is counted in a final element, which listed() joins with " and ": for the
    // numbers 3, 7 and 9, the tries are "3 and 2 more", "3, 7 and 1 more" and "3, 7 and 9". The
    // first is taken whatever its width, so the line has at least one number.
    for (size_t k = 1; k <= empty.size(); ++k) {
      std::vector<std::string> candidate(empty.begin(), empty.begin() + static_cast<std::ptrdiff_t>(k));
      if (k < empty.size()) candidate.push_back(std::to_string(empty.size() - k) + " more");
      if (k > 1 && line.size() + listed(candidate).size() + in.size() > kColumns) break;
      numbers = std::move(candidate);
    }
    lines.push_back(line + listed(numbers) + in);
  }
}

}  // namespace

// Fixes the backslash setting in one place, so that all callers show a path in the same way.
std::string shown(std::string_view text) { return printable(text, kBackslashInPaths); }

// Operations with sentences of their own return early, so the general form at the end, such as
// "cannot read X: reason", serves only open, read, write, close and remove. The order matters: a
// lock with a reason has to be tested before a lock without one, and the symbolic link before the
// other creation failures.
std::string failure_words(const Failure& failure, const FileSystem& fs) {
  if (failure.operation == Operation::allocate) {
    return std::string(kPrefix) + "out of memory: " + fs.reason(failure.code);
  }
  // A refusal brings its whole explanation in failure.reason; the file name goes before it only if
  // there is one.
  if (failure.operation == Operation::refuse) {
    return std::string(kPrefix) + (failure.file.empty() ? "" : shown(failure.file) + " ") + failure.reason;
  }
  // A file's lock gives why one run at a time writes it; a folder's does not.
  if (failure.operation == Operation::lock && !failure.reason.empty()) {
    return std::string(kPrefix) + "another keldrave run is writing " + shown(failure.file) + "; " +
           failure.reason;
  }
  if (failure.operation == Operation::lock) {
    return std::string(kPrefix) + "another keldrave run is writing in " + folder_shown(failure.file, fs) +
           "; one run at a time writes in a folder";
  }
  // Tested before create_failure_words(), so a link is reported as a link whatever code or reason
  // the failure carries.
  if (failure.operation == Operation::create &&
      fs.is_symbolic_link_in(looked_up(failure).folder, looked_up(failure).name)) {
    return std::string(kPrefix) + shown(failure.file) +
           " is a symbolic link; keldrave writes only ordinary files";
  }
  if (failure.operation == Operation::create) return create_failure_words(failure, fs);
  std::string reason;
  // A reason carried by the failure wins over its code. The three special codes get their words
  // here, and only the remaining codes are passed to fs.reason().
  if (!failure.reason.empty()) {
    reason = failure.reason;
  } else if (failure.code == kShortWrite) {
    reason = short_write_words(failure.short_write, fs);
  } else if (failure.code == kShortRecord) {
    reason = "the file ends inside a record";
  } else if (failure.code == kNotOpen) {
    reason = "the file is not open";
  } else {
    reason = fs.reason(failure.code);
  }
  // The "to " completes the verb, as in "cannot write to standard output: ...".
  std::string file = failure.file == kStandardOutput ? "to standard output" : shown(failure.file);
  return std::string(kPrefix) + verb(failure.operation) + file + ": " + reason;
}

// Finds the entries of the current directory that differ from name only in case. The exact name is
// left out.
std::vector<std::string> same_name_in_other_case(const std::string& name, const FileSystem& fs) {
  std::vector<std::string> others;
  for (const std::string& other : fs.names_in_current_directory()) {
    if (other != name && upper(other) == upper(name)) others.push_back(other);
  }
  // Sorting makes the message independent of the order in which the directory lists its entries.
  std::sort(others.begin(), others.end());
  return others;
}

// The first line gives the failure; the others are hints, added only where they can help. When
// "doom2.wad" is not found but "DOOM2.WAD" is in the current directory, the last line names that
// file and the command that reads it.
std::vector<std::string> open_failure_words(const std::string& path, bool path_given, int code,
                                            const FileSystem& fs) {
  const bool folder = fs.kind_of(path) == FileKind::folder;
  std::vector<std::string> lines{std::string(kPrefix) + "cannot open " + shown(path) + ": " +
                                 (folder ? "it is a folder" : fs.reason(code))};
  if (!path_given) {
    lines.push_back(std::string(kPrefix) +
                    "with no WAD named, keldrave reads DOOM.WAD in the current folder");
  }
  // The search for other spellings covers only the current directory, so it makes sense only for a
  // bare name that was not found. Both kinds of slash are tested, whatever the platform.
  if (!is_not_found(code) || path.find_first_of("/\\") != std::string::npos) return lines;
  std::vector<std::string> others = same_name_in_other_case(path, fs);
  if (others.size() == 1) {
    lines.push_back(std::string(kPrefix) + "there is " + shown(others.front()) +
                    " here; to read it, name it: keldrave " + shown(others.front()));
  } else if (others.size() > 1) {
    // listed() joins its names unchanged, so they have to go through shown() first. The order
    // stays sorted by the raw names, and the first of them serves as the example in the command.
    std::vector<std::string> names(others.size());
    std::transform(others.begin(), others.end(), names.begin(),
                   [](const std::string& other) { return shown(other); });
    lines.push_back(std::string(kPrefix) + "there are " + listed(names) +
                    " here; to read one of them, name it: keldrave " + names.front());
  }
  return lines;
}

// Unlike its neighbours, this text has no kPrefix. With listing set and the name doom.wad, it ends
// in "did you mean keldrave -l listing.json doom.wad?".
std::string wad_taken_as_target_words(bool listing, const std::string& name) {
  const std::string option = listing ? "-l" : "-g";
  return "no WAD was named, and " + option + " took " + shown(name) + " as the " +
         (listing ? "listing's" : "page's") + " name; did you mean keldrave " + option +
         (listing ? " listing.json " : " page.html ") + shown(name) + "?";
}

std::string made_folder_words(const std::string& folder) {
  return std::string(kPrefix) + "made the folder " + shown(folder);
}

// A code of 0 means there is no system reason to give, and the parentheses are left out with it.
std::string unlocked_folder_words(const std::string& folder, int code, const FileSystem& fs) {
  return std::string(kPrefix) + "warning: cannot lock the folder " + folder_shown(folder, fs) +
         (code != 0 ? " (" + fs.reason(code) + ")" : "") +
         ": another keldrave run in it would not be stopped";
}

// Explains one misuse in one line: the flags are tested in a fixed order and the first that is set
// decides, even if several are. An unknown option, or one without its value, is what remains when
// no earlier test matched.
std::string misuse_words(const Arguments& arguments) {
  if (arguments.misused_no_index) {
    // With no output folder, the trouble is that --no-index leaves nothing to write; with one, it
    // is that -o has no index files to place.
    return std::string(kPrefix) +
           (arguments.output_folder.empty()
                ? "--no-index writes only a page, a listing or PNG files; name one with -g, -l or -p"
                : "-o names the folder of the index files, which --no-index does not write");
  }
  if (arguments.misused_compare) {
    // An empty compare means that --compare-iwad came without the version it belongs to; otherwise
    // a comparison was asked for with no page or listing to show it.
    return std::string(kPrefix) +
           (arguments.compare.empty()
                ? "--compare-iwad names the IWAD of the old version; name that version with --compare"
                : "--compare shows its changes on a page or in a listing; name one with -g or -l");
  }
  if (arguments.misused_twice) {
    if (arguments.misused_option.starts_with("--target"))
      return std::string(kPrefix) + shown(arguments.misused_option) +
             " names a second target; keldrave checks for one game, named once";
    const std::string& option = arguments.misused_option;
    // "--compare-iwad" also begins with "--compare", so it is recognised first and excluded from
    // the shorter test. Without that, a second old IWAD would be called a second old version.
    const bool old_iwad = option.starts_with("--compare-iwad");
    const bool compare = !old_iwad && (option.starts_with("-c") || option.starts_with("--compare"));
    return std::string(kPrefix) + shown(option) +
           (old_iwad  ? " names a second old IWAD; keldrave reads one IWAD of the old version, named once"
            : compare ? " names a second old version; keldrave compares with one, named once"
                      : " names a second IWAD; keldrave reads one IWAD, named once");
  }
  if (!arguments.misused_value.empty()) {
    return std::string(kPrefix) + shown(arguments.misused_option) +
           " names no game: --target takes vanilla (the " +
           "game of 1994, the default) or boom (PrBoom+ and dsda-doom at complevel 9), not " +
           shown(arguments.misused_value);
  }
  // misused_without holds the words for what the option lacks and goes in as it is; when it is
  // empty, the option itself is unknown.
  std::string what = arguments.misused_without.empty()
                         ? "unknown option " + shown(arguments.misused_option)
                         : shown(arguments.misused_option) + " without " + arguments.misused_without;
  return std::string(kPrefix) + what + "; the options are " + option_list();
}

std::vector<std::string> patch_warning_words(const PatchReport& report, const std::string& wad) {
  std::vector<std::string> lines;
  // After a stop in the middle of the names, no count of those never read.
  const std::string of_names =
      report.every_name_seen ? " of the " + std::to_string(report.name_count) + " patch names in PNAMES "
                             : " of the patch names read before the stop ";
  if (report.no_patch_start) {
    lines.push_back(std::string(kPrefix) + "warning: " + shown(wad) +
                    " has no lump named P_START; each patch is the last lump of its name in the whole "
                    "directory");
  }
  // These names are explained, not warned about: the line lacks the "warning: " of the groups
  // around it, and the names are counted but not listed.
  if (report.in_iwad != 0) {
    const size_t n = report.in_iwad;
    lines.push_back(std::string(kPrefix) + std::to_string(n) + of_names + (n == 1 ? "has" : "have") +
                    " no lump in " + shown(wad) + " but one in " +
                    (report.other_file.empty() ? "another file of the set" : shown(report.other_file)) +
                    "; " + (n == 1 ? "its record is" : "their records are") +
                    " 0, 0, since the index points into " + shown(wad) + " alone");
  }
  // The line ends in a colon because name_lines() appends the names right after it; nothing may be
  // pushed between the two.
  if (!report.without_lump.empty()) {
    const size_t n = report.without_lump.size();
    lines.push_back(std::string(kPrefix) + "warning: " + std::to_string(n) + of_names +
                    (n == 1 ? "has" : "have") + " no lump in the WAD; PATCINDX.DAT gives " +
                    (n == 1 ? "it" : "them") + " offset 0 and size 0:");
    name_lines(report.without_lump, lines);
    // Most names missing from a PWAD: one of textures, read without the
    // IWAD it is played with. (An IWAD lacks names of PNAMES only as the
    // shareware one does, for textures that it does not have.)
    if (!report.with_set && report.pwad && report.every_name_seen && 2 * n > report.name_count) {
      // The condition asks for strictly more than half: of 350 names, 176 without a lump bring
      // this hint and 175 do not. It also needs every name to have been seen, since otherwise the
      // total is not one to measure against.
      lines.push_back(std::string(kPrefix) + "if " + shown(wad) +
                      " is played with an IWAD, name it: keldrave --iwad doom2.wad " + shown(wad));
    }
  }
  if (!report.outside_file.empty()) {
    const size_t n = report.outside_file.size();
    lines.push_back(std::string(kPrefix) + "warning: " + std::to_string(n) + of_names +
                    (n == 1 ? "has a lump" : "have lumps") + " that the file does not hold (" +
                    std::to_string(report.file_size) + " bytes); " + shown(wad) +
                    " looks cut short, as by an incomplete download:");
    name_lines(report.outside_file, lines);
  }
  return lines;
}

std::vector<std::string> iwad_open_failure_words(const std::string& path, int code, const FileSystem& fs,
                                                 const std::string& noun) {
  // A single line, without the hints that open_failure_words() adds; noun says which file of the
  // set is meant.
  const bool folder = fs.kind_of(path) == FileKind::folder;
  return {std::string(kPrefix) + "cannot open " + noun + " " + shown(path) + ": " +
          (folder ? "it is a folder" : fs.reason(code))};
}

std::vector<std::string> iwad_unreadable_words(const std::string& path, const SetFileHeader& header,
                                               const Failure& failed, const FileSystem& fs,
                                               const std::string& noun) {
  const std::string iwad = std::string(kPrefix) + noun + " " + shown(path);
  // This test comes first, so a file with the wrong beginning gets only this line, even if
  // header.unreadable is set as well.
  if (!header.not_a_wad.empty()) return {iwad + " does not begin with IWAD or PWAD: " + header.not_a_wad};
  // An empty result means that the header gave nothing to complain of here.
  if (header.unreadable.empty()) return {};
  std::vector<std::string> lines{iwad + ": " + header.unreadable};
  // The second line gives the failed operation behind the first; a code of 0 means there was none
  // to tell.
  if (failed.code != 0) lines.push_back(failure_words(failed, fs));
  return lines;
}

std::vector<std::string> iwad_header_warnings(const std::string& path, const SetFileHeader& header,
                                              const std::string& noun) {
  const std::string iwad = std::string(kPrefix) + "warning: " + noun + " " + shown(path);
  std::vector<std::string> lines;
  // Only a file named as an IWAD, the current or the old one, is warned about for being a PWAD;
  // under any other noun a PWAD passes without a word. This warning and one about the lump count
  // can both be returned.
  if (header.pwad && (noun == kTheIwad || noun == kTheOldIwad)) {
    lines.push_back(iwad +
                    " begins with PWAD: it is a PWAD, not an IWAD; it was read as the IWAD all the same");
  }
  // The lump count is signed, and a negative one is treated as no lumps, but its value is shown
  // because it comes from the header.
  if (header.lump_count < 0) {
    lines.push_back(iwad + " has no lumps: its header gives a lump count of " +
                    std::to_string(header.lump_count) + "; no patch or palette comes from it");
  } else if (header.lump_count == 0) {
    lines.push_back(iwad + " has no lumps; no patch or palette comes from it");
  }
  return lines;
}

std::string iwad_is_wad_words(const std::string& iwad, const std::string& wad) {
  return std::string(kPrefix) + "the IWAD " + shown(iwad) + " is " + shown(wad) +
         ", the WAD being read; --iwad names the IWAD that the game loads before it";
}

std::string twice_in_set_words(const std::string& later, const std::string& later_what,
                               const std::string& earlier, const std::string& earlier_what) {
  return std::string(kPrefix) + shown(later) + ", " + later_what + ", is " + shown(earlier) + ", " +
         earlier_what + ": the game would load one file twice; name each file once";
}

// wad is an index into paths and marks the file being read. An index past the end marks none.
std::string load_order_words(const std::vector<std::string>& paths, size_t wad) {
  std::string line = std::string(kPrefix) + "the game loads, in this order:";
  for (size_t i = 0; i < paths.size(); ++i) {
    line += (i == 0 ? " " : ", ") + shown(paths[i]);
    if (i == wad) line += " (the WAD being read)";
  }
  return line;
}

std::string not_a_wad_warning(const std::string& wad) {
  return std::string(kPrefix) + "warning: " + shown(wad) +
         " does not begin with IWAD or PWAD; it was read as a WAD all the same";
}

// Sums up in one line what a run left behind. A result missing from made is untouched, complete
// and whole both count as complete, and any other outcome as incomplete.
std::string files_left_words(const OutputFiles& files, const std::map<std::string, FileOutcome>& made) {
  std::vector<std::string> incomplete, left_over, untouched, complete;
  for (const std::string& name : files.results) {
    auto it = made.find(name);
    if (it == made.end()) {
      untouched.push_back(shown(name));
    } else if (it->second == FileOutcome::complete || it->second == FileOutcome::whole) {
      complete.push_back(shown(name));
    } else {
      incomplete.push_back(shown(name));
    }
  }
  for (const std::string& name : files.intermediate) {
    auto it = made.find(name);
    // An intermediate file is mentioned only if it was made and not removed again; one that was
    // never made leaves nothing to tell.
    if (it != made.end() && it->second != FileOutcome::removed) left_over.push_back(shown(name));
  }
  std::vector<std::string> parts;
  // Adds one clause for a group and skips an empty group, so the joined line has no stray
  // separators. The calls below set the order, with what needs attention first: "a.json is
  // incomplete; b.tmp is left over". If all groups are empty, the result is the bare prefix.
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
