// What a run makes sure of before it writes anything, in one place: that
// standard output and standard error go neither to the WAD nor to a file the
// run writes, and that each file a user names for the run to write (the
// gallery page, the PNG files of the textures, the listing) is neither the WAD nor another file of the run,
// holds nothing that keldrave did not write, and is written by no other run. (The lock of
// the output folder is io/folder_lock.h.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gallery/gallery.h"
#include "io/place.h"
#include "io/runtime.h"

namespace keldrave {

// What a file the run writes is. The run names the list and index files
// itself; the user names the page and the listing.
enum class TargetKind { list, index, page, listing };

struct Target {
  std::string path;
  TargetKind kind;
};

// The files of a run, for the checks before its first write.
struct RunFiles {
  std::string wad;
  std::string iwad;                // the IWAD, read as the WAD is; empty for none
  std::vector<std::string> files;  // the WADs of --file, read as the WAD is
  std::string folder;              // the output folder; "." for the current one
  std::vector<Target> targets;     // every file the run writes, in the order it makes them
  bool wad_named = false;          // the WAD was named, not taken as DOOM.WAD
  std::string png_folder;          // the folder of the PNG files; empty for none
  std::string compare;             // the old version of --compare, read as the WAD is; empty for none
  std::string compare_iwad;        // its IWAD of --compare-iwad; empty for none
};

// A file of the set besides the WAD, which the run only reads: its path, and
// what it is, for the words ("the IWAD", "a WAD of --file").
struct ReadOnlyFile {
  std::string path;
  std::string what;
};
std::vector<ReadOnlyFile> read_only_files(const RunFiles& files);

// Ends the run before anything is written when standard output or standard
// error goes to the WAD, a file of the set, one of the targets, or any file in the
// folder of the PNG files: exit status kFileInUse,
// nothing on such a stream, and on the other one what it says of a stop:
// standard output the runtime-error report at this place, standard error
// what standard output goes to. Made first, before any word on standard
// error.
void refuse_shared_streams(Runtime& runtime, Place place, const RunFiles& files);

// The locks of the targets a user names, held from the checks to the end of
// the run. A page or listing made empty to be locked goes again when the run
// ends before it writes it: that file alone, when it is still at its name.
class TargetLocks {
 public:
  explicit TargetLocks(Runtime& runtime) : runtime_(runtime) {}
  TargetLocks(const TargetLocks&) = delete;
  TargetLocks& operator=(const TargetLocks&) = delete;
  ~TargetLocks();

 private:
  friend void refuse_targets(Runtime&, Place, Place, const RunFiles&, TargetLocks&);
  struct Held {
    std::string path;
    int handle;
    bool made;
  };
  Runtime& runtime_;
  std::vector<Held> held_;
};

// Refuses, before any folder or file is made, what refuse_targets() would
// refuse of the page and the listing without making anything (the lock
// aside, which needs the folders), and a folder of the PNG files that is the
// WAD, the IWAD or a file of the run: exit status kFileInUse, reported as
// refuse_targets() reports it, the folder of the PNG files at png_place.
void refuse_up_front(Runtime& runtime, Place lock_place, Place iwad_place, Place png_place,
                     const RunFiles& files);

// No WAD named, and the page or the listing named as one (its name ends in
// .wad, or it begins as a WAD does): the slip in words, with the command
// meant. None otherwise.
std::optional<std::string> wad_taken_as_target(FileSystem& fs, const RunFiles& files);

// Refuses, before the first create, any target that is the IWAD, at
// iwad_place (the page at the gallery's place of refusal), and a target a
// user names that is the WAD or another target, a file of another kind or one that keldrave did not
// write (a WAD named where the page was meant): exit status kFileInUse,
// reported at the gallery's place of refusal for a page, the listing's for a
// listing. Refuses with the lock's
// status, at lock_place, one that another run writes or that lies in a
// folder another run holds. Made once the WAD is open and the output folder
// locked, so that those keep their words; the locks taken go into locks.
void refuse_targets(Runtime& runtime, Place lock_place, Place iwad_place, const RunFiles& files,
                    TargetLocks& locks);

// Refuses, before the first texture's PNG file is written, each file that
// is the WAD or another file of the run (the page, the index files), or
// that exists and is neither empty nor a PNG file that keldrave wrote: exit
// status kFileInUse, reported at place. Each is looked up where the run
// writes it (Runtime::location()).
// `what` names what the files hold, for the words: "a texture", "a flat".
void refuse_png_files(Runtime& runtime, Place place, const RunFiles& files,
                      const std::vector<TextureFile>& png_files, const std::string& what = "a texture");

// Refuses the folder of the flats' PNG files (flats/ in the folder of the
// PNG files) when it is a symbolic link, or there and no folder: exit status
// kFileInUse, reported at place.
void refuse_flats_folder(Runtime& runtime, Place place, const std::string& folder);

}  // namespace keldrave
