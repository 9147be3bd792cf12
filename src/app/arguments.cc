/*
 * Turns the argument words into one Arguments value in a single pass from left to right, then
 * checks the combinations that only the whole line can show. The first help, version or misuse
 * settles the action, but the pass goes on, so the WAD and later values are still filled in.
 * Nothing here opens a file or prints.
 */
#include "app/arguments.h"

#include <optional>
#include <string_view>

namespace keldrave {
namespace {

// The cast matters where char is signed: byte 0xC3 of a UTF-8 name would be -61 there, count as
// blank and be cut off.
bool is_blank(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

// For an argument of blanks alone first stops at the size, end stays there too, and the result is
// empty.
std::string trimmed(const std::string& arg) {
  size_t first = 0;
  size_t end = arg.size();
  while (first < end && is_blank(arg[first])) ++first;
  while (end > first && is_blank(arg[end - 1])) --end;
  return arg.substr(first, end - first);
}

std::string option_list(bool slash_question_is_help) {
  return std::string("-h, --help") + (slash_question_is_help ? ", /?" : "") +
         ", --version, -o DIR, --output DIR, -g FILE, --gallery FILE, -i FILE, --iwad FILE, -f FILE, --file "
         "FILE, -p DIR, --png DIR, -l FILE, --list FILE, -n, --no-index, --target GAME, -c FILE, --compare "
         "FILE and "
         "--compare-iwad FILE";
}

Arguments parse_arguments(const std::vector<std::string>& args, bool slash_question_is_help) {
  Arguments result;
  std::optional<Arguments::Action> decided;
  // Keeps the first decision: "--version --help" shows the version.
  auto decide = [&](Arguments::Action action) {
    if (!decided) decided = action;
  };
  // Leaves the fields alone once an action is decided, so they describe the misuse that decided it
  // and stay empty after an earlier --help.
  auto misuse = [&](const std::string& option, const char* without, bool twice = false) {
    if (decided) return;
    decided = Arguments::Action::misused;
    result.misused_option = option;
    result.misused_without = without;
    result.misused_twice = twice;
  };
  // An option with a value: "-o DIR", "-oDIR", "--output DIR",
  // "--output=DIR". Gives whether the word was this option.
  auto valued = [&](const std::string& word, size_t& i, const char* short_name, const char* long_name,
                    const char* without, std::string& value) {
    // With the "=" included, "--compare-iwad=x" is not taken for --compare.
    const std::string long_equals = std::string(long_name) + "=";
    std::string given;
    if (word == short_name || word == long_name) {
      // Takes the next word whatever it looks like, so "-o -x.wad" names the folder "-x.wad".
      // Moving i keeps the loop from reading it again.
      if (i + 1 < args.size()) given = trimmed(args[++i]);
    } else if (word.starts_with(long_equals)) {
      given = trimmed(word.substr(long_equals.size()));
    } else if (word.starts_with(short_name) && !word.starts_with("--")) {
      // Counts on a short name of two characters. An option without one passes its long name
      // twice, and the "--" test then rules this form out.
      given = trimmed(word.substr(2));
    } else {
      return false;
    }
    if (given.empty()) {
      misuse(word, without);
    } else {
      value = given;
    }
    // True even without a value, or the caller would try the word as other options.
    return true;
  };
  bool options_ended = false;
  bool target_given = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string word = trimmed(args[i]);
    if (word.empty()) continue;
    const bool is_option =
        !options_ended && ((word.size() > 1 && word[0] == '-') || (slash_question_is_help && word == "/?"));
    if (!is_option) {
      if (!result.wad_given) {
        result.wad = word;
        result.wad_given = true;
        // "-fa.wad --file=b.wad m.wad -f c.wad" gives 2 here; c.wad comes later and loads after
        // the WAD.
        result.files_before_wad = result.files.size();
      } else {
        result.ignored.push_back(word);
      }
      continue;
    }
    if (word == "--") {
      options_ended = true;
    } else if (word == "-h" || word == "--help" || word == "/?") {
      decide(Arguments::Action::help);
    } else if (word == "--version") {
      decide(Arguments::Action::version);
    } else if (word == "-n" || word == "--no-index") {
      result.no_index = true;
    } else if (std::string iwad; valued(word, i, "-i", "--iwad", "its file", iwad)) {
      // One IWAD: a later version may take several, in the game's order.
      if (!iwad.empty() && !result.iwad.empty()) misuse(word, "", true);
      if (!iwad.empty()) result.iwad = iwad;
    } else if (std::string target; valued(word, i, "--target", "--target", "its game", target)) {
      // One target, as one IWAD: a second is a misuse, even of the same.
      if (!target.empty() && target_given) misuse(word, "", true);
      if (!target.empty()) {
        // A flag of its own, since the default target looks the same as a given vanilla.
        target_given = true;
        if (std::optional<GameTarget> named = target_named(target)) {
          result.target = *named;
        } else if (!decided) {
          // The option is named without its value: "--target=zdoom" gives "--target" here and
          // "zdoom" in misused_value.
          misuse("--target", "");
          result.misused_value = target;
        }
      }
    } else if (std::string old; valued(word, i, "-c", "--compare", "its file", old)) {
      if (!old.empty() && !result.compare.empty()) misuse(word, "", true);
      if (!old.empty()) result.compare = old;
    } else if (std::string old_iwad;
               valued(word, i, "--compare-iwad", "--compare-iwad", "its file", old_iwad)) {
      if (!old_iwad.empty() && !result.compare_iwad.empty()) misuse(word, "", true);
      if (!old_iwad.empty()) result.compare_iwad = old_iwad;
    } else if (std::string file; valued(word, i, "-f", "--file", "its file", file)) {
      if (!file.empty()) result.files.push_back(file);
    } else if (!valued(word, i, "-o", "--output", "its folder", result.output_folder) &&
               !valued(word, i, "-g", "--gallery", "its file", result.gallery) &&
               !valued(word, i, "-p", "--png", "its folder", result.png_folder) &&
               !valued(word, i, "-l", "--list", "its file", result.listing)) {
      // Reached when no option matched; the next word is not consumed and may become the WAD.
      misuse(word, "");
    }
  }
  if (!result.wad_given) result.files_before_wad = result.files.size();
  const bool writes_output = !result.gallery.empty() || !result.listing.empty() || !result.png_folder.empty();
  // Waits for the end of the loop because -g or -o may follow -n. "-n -g page.html" passes; adding
  // "-o out" makes it a misuse.
  if (result.no_index && !decided && (!writes_output || !result.output_folder.empty())) {
    decided = Arguments::Action::misused;
    result.misused_no_index = true;
  }
  const bool compares = !result.compare.empty() || !result.compare_iwad.empty();
  // PNG files do not count as a place for the changes: "-c old.wad -p pngs" is a misuse.
  if (compares && !decided &&
      (result.compare.empty() || (result.gallery.empty() && result.listing.empty()))) {
    decided = Arguments::Action::misused;
    result.misused_compare = true;
  }
  result.action = decided.value_or(Arguments::Action::index);
  return result;
}

}  // namespace keldrave
