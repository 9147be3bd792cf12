// The lock of the folder a run writes its files in: one run at a time per
// folder, so that two runs never write into each other's files. Taken
// before the run's first create, held until it goes out of scope; the
// system lets it go when the process ends, however it ends.
#pragma once

#include "io/file.h"

namespace keldrave {

class FolderLock : public File {
 public:
  // The name is the folder's.
  using File::File;

  // Takes the lock. Another run that holds it is a failure (Operation::lock)
  // with the system's code for a busy resource; a folder that cannot be
  // locked at all is none, and the run goes on without the lock.
  MayFail take();
};

}  // namespace keldrave
