// The folder a run writes its files in, held open from before its first
// create to the end of the run, and the lock that lets one run at a time
// write in it. The run's files are looked up in the folder held
// (Runtime::locate()), never by its path again: renaming the folder during
// the run, or putting a link or another folder in its place, sends no write
// anywhere else. The system lets both go when the process ends, however it
// ends.
#pragma once

#include <optional>
#include <string>

#include "io/may_fail.h"
#include "io/runtime.h"

namespace keldrave {

class HeldFolder {
 public:
  // The path as the user gave it; "." for the current folder.
  HeldFolder(Runtime& runtime, std::string path) : runtime_(runtime), path_(std::move(path)) {}
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;
  // Lets the lock and the folder go.
  ~HeldFolder();

  enum class Held {
    held,
    made,      // it was missing and this run made it
    not_held,  // it cannot be opened: the run's files keep their paths, and
               // the first create says what is wrong
  };
  // Opens the folder and holds it. A missing folder whose parent exists is
  // made first, as mkdir makes one; another run making it at the same
  // moment is no failure.
  Held hold(bool make_missing);
  // Takes the lock of the held folder. Another run that holds it is a
  // failure (Operation::lock) with the system's code for a busy resource; a
  // folder that cannot be locked at all is none, and why_unlocked() then
  // says why.
  MayFail lock();
  // Why the held folder could not be locked: the system's code, 0 when it
  // gave none; nothing when it is locked, or not held.
  const std::optional<int>& why_unlocked() const { return why_unlocked_; }
  // The run's file of this path is the file of this name in the folder held.
  void place(const std::string& path, const std::string& name);

  const std::string& path() const { return path_; }
  bool held() const { return folder_ != -1; }

 private:
  Runtime& runtime_;
  std::string path_;
  int folder_ = -1;
  int lock_ = -1;
  std::optional<int> why_unlocked_;
};

}  // namespace keldrave
