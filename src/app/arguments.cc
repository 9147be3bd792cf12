#include "app/arguments.h"

#include <optional>
#include <string_view>

namespace keldrave {
namespace {

bool is_blank(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::string trimmed(const std::string& arg) {
  size_t first = 0;
  size_t end = arg.size();
  while (first < end && is_blank(arg[first])) ++first;
  while (end > first && is_blank(arg[end - 1])) --end;
  return arg.substr(first, end - first);
}

std::string option_list(bool slash_question_is_help) {
  return std::string("-h, --help") + (slash_question_is_help ? ", /?" : "") +
         ", --version, -o DIR and --output DIR";
}

Arguments parse_arguments(const std::vector<std::string>& args, bool slash_question_is_help) {
  Arguments result;
  std::optional<Arguments::Action> decided;
  auto decide = [&](Arguments::Action action) {
    if (!decided) decided = action;
  };
  auto misuse = [&](const std::string& option, bool without_folder) {
    if (decided) return;
    decided = Arguments::Action::misused;
    result.misused = option;
    result.misused_without_folder = without_folder;
  };
  bool options_ended = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string word = trimmed(args[i]);
    if (word.empty()) continue;
    const bool is_option =
        !options_ended && ((word.size() > 1 && word[0] == '-') || (slash_question_is_help && word == "/?"));
    if (!is_option) {
      if (!result.wad_given) {
        result.wad = word;
        result.wad_given = true;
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
    } else if (word == "-o" || word == "--output") {
      std::string folder;
      if (i + 1 < args.size()) folder = trimmed(args[++i]);
      if (folder.empty()) {
        misuse(word, true);
      } else {
        result.output_folder = folder;
      }
    } else if (word.starts_with("--output=") || (word.starts_with("-o") && !word.starts_with("--"))) {
      std::string folder = trimmed(word.substr(word[1] == 'o' ? 2 : std::string_view("--output=").size()));
      if (folder.empty()) {
        misuse(word, true);
      } else {
        result.output_folder = folder;
      }
    } else {
      misuse(word, false);
    }
  }
  result.action = decided.value_or(Arguments::Action::index);
  return result;
}

}  // namespace keldrave
