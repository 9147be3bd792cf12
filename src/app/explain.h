// What a stopped run says on standard error: one line per fact, each
// beginning "keldrave: ", in words a person can act on. Standard output
// keeps its transcript; these lines are only ever extra.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/arguments.h"
#include "fs/file_system.h"
#include "io/failure.h"
#include "io/runtime.h"
#include "patches/patch_index.h"
#include "wad/loaded_set.h"

namespace keldrave {

inline constexpr std::string_view kPrefix = "keldrave: ";

// A path, or any text from the command line, as standard error shows it
// (io/printable.h).
std::string shown(std::string_view text);

// "cannot write WALLLIST.DAT: No space left on device", and for a failed
// create the folder it was made in. The reason is the system's, but for the
// file layer's own codes and a create refused over the WAD being read.
std::string failure_words(const Failure& failure, const FileSystem& fs);

// Why the WAD at path could not be opened, and hints where the next step is
// clear: files of its name in other letter case. One line each.
std::vector<std::string> open_failure_words(const std::string& path, bool path_given, int code,
                                            const FileSystem& fs);

// The names in the current folder that are this name in other letter case
// (doom.wad for DOOM.WAD); none where names do not differ by case alone.
std::vector<std::string> same_name_in_other_case(const std::string& name, const FileSystem& fs);

// No WAD named, and the page's (or with `listing`, the listing's) name is
// one: "no WAD was named, and -g took mytex.wad as the page's name; did you
// mean keldrave -g page.html mytex.wad?".
std::string wad_taken_as_target_words(bool listing, const std::string& name);

// An option that was not understood, and the options there are.
std::string misuse_words(const Arguments& arguments);

// What the patch index says that the user should hear of, after the
// transcript: a WAD without "P_START", the names without a lump, and the
// lumps that a file cut short does not hold. A summary line each, then the
// names, as many to a line as fit in 80 columns.
std::vector<std::string> patch_warning_words(const PatchReport& report, const std::string& wad);

// Why the IWAD at path could not be opened, one line.
// The noun of a file of the set in the words: the IWAD, or a WAD of --file.
inline constexpr const char* kTheIwad = "the IWAD";
inline constexpr const char* kTheWad = "the WAD";
// The old version of --compare and its IWAD of --compare-iwad.
inline constexpr const char* kTheOldWad = "the old version (--compare)";
inline constexpr const char* kTheOldIwad = "the old version's IWAD (--compare-iwad)";
std::vector<std::string> iwad_open_failure_words(const std::string& path, int code, const FileSystem& fs,
                                                 const std::string& noun = kTheIwad);
// What keeps the IWAD, open, from being read (wad/loaded_set.h), in the words a
// WAD gets: a file that does not begin with IWAD or PWAD, which the game
// does not load either, is not a WAD; else what does not fit, and the
// failed read behind it, where one failed. Empty when nothing does.
std::vector<std::string> iwad_unreadable_words(const std::string& path, const SetFileHeader& header,
                                               const Failure& failed, const FileSystem& fs,
                                               const std::string& noun = kTheIwad);
// What is odd in the header of an IWAD that can be read: PWAD for its
// first bytes, and a lump count of 0 or less. A warning each.
std::vector<std::string> iwad_header_warnings(const std::string& path, const SetFileHeader& header,
                                              const std::string& noun = kTheIwad);
// The IWAD named is the WAD itself, under this name or another.
std::string iwad_is_wad_words(const std::string& iwad, const std::string& wad);
// A file named twice in the set, under this name and an earlier one, each
// with what it is ("a WAD of --file", "the WAD being read", "the IWAD").
std::string twice_in_set_words(const std::string& later, const std::string& later_what,
                               const std::string& earlier, const std::string& earlier_what);
// The load order of a set of more than the WAD, one line: the paths, the
// WAD's marked.
std::string load_order_words(const std::vector<std::string>& paths, size_t wad);

// A complete run on a file that does not begin as a WAD does.
std::string not_a_wad_warning(const std::string& wad);
// The output folder that the run made, where it was missing.
std::string made_folder_words(const std::string& folder);
// The output folder that cannot be locked, and why (code 0: the system gave
// no reason), so that nothing keeps another run out.
std::string unlocked_folder_words(const std::string& folder, int code, const FileSystem& fs);

// The output files of a run, in the order the run makes them: the ones a
// stop leaves behind and the ones it must leave complete.
struct OutputFiles {
  std::vector<std::string> intermediate;  // deleted at the end of a complete run
  std::vector<std::string> results;       // the index files
};

// What a stop left on disk, in one line: the results it left incomplete,
// the intermediate files left behind, and the results it did not touch.
std::string files_left_words(const OutputFiles& files, const std::map<std::string, FileOutcome>& made);

}  // namespace keldrave
