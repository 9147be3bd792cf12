// The command line: options and operands in any order, as GNU tools take
// them. "--" ends the options; a lone "-" is an operand (a file named "-").
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "checks/game_target.h"
#include "fs/path.h"

namespace keldrave {

// Whether "/?" asks for the help, as it does on Windows.
inline constexpr bool kSlashQuestionIsHelp = kWindows;

struct Arguments {
  enum class Action {
    index,    // read the WAD and write the index files
    help,     // -h, --help (and /? on Windows)
    version,  // --version
    misused,  // an unknown option, or an option without its value
  };
  Action action = Action::index;
  // The first operand that is not blank, its blanks and control characters
  // taken off both ends; "DOOM.WAD" when there is none.
  std::string wad = "DOOM.WAD";
  bool wad_given = false;
  // Where the four files go: -o DIR; empty for the current folder.
  std::string output_folder;
  // The gallery page to write after the index: -g FILE; empty for none.
  std::string gallery;
  // The IWAD that the game loads before the WAD: -i FILE; empty for none.
  // It is only read: its lumps stand in for the patches the WAD lacks on
  // standard error and on the page, never in the index files.
  std::string iwad;
  // More WADs the game loads: -f FILE, each time given, in the order
  // given. The game loads the IWAD, then these and the WAD in the order
  // they stand on the command line: files_before_wad of them before the
  // WAD (all of them when no WAD is named).
  std::vector<std::string> files;
  size_t files_before_wad = 0;
  // The folder that every texture goes to as a PNG file after the index:
  // -p DIR; empty for none.
  std::string png_folder;
  // The listing to write after the index: -l FILE; empty for none.
  std::string listing;
  // The game whose rules the checks follow: --target vanilla (the default)
  // or --target boom.
  GameTarget target = GameTarget::vanilla;
  // -n, --no-index: nothing indexed and no index file made; the page, the
  // listing or the PNG files alone, of the game's textures over the set.
  bool no_index = false;
  // The operands after the WAD, as given: ignored, and named.
  std::vector<std::string> ignored;
  // For Action::misused: the option as given, and what it came without
  // ("its folder", "its file"); empty for an unknown option.
  std::string misused_option;
  std::string misused_without;
  // For Action::misused: the option named a second IWAD.
  bool misused_twice = false;
  // For Action::misused: the value given to --target that names no target.
  std::string misused_value;
  // For Action::misused: -n without a page, a listing or PNG files to
  // write, or with -o, which names where the index goes.
  bool misused_no_index = false;
};

// args are the arguments after the program's name. The first of -h, --help,
// --version or a misused option decides the action; -o given twice, the
// last holds; -i given twice is a misuse; -f may be given any number of
// times.
Arguments parse_arguments(const std::vector<std::string>& args,
                          bool slash_question_is_help = kSlashQuestionIsHelp);

// The options as the help and the misuse words list them.
std::string option_list(bool slash_question_is_help = kSlashQuestionIsHelp);

// The argument without the blanks and control characters (codes 0 to 32) at
// its ends.
std::string trimmed(const std::string& arg);

}  // namespace keldrave
