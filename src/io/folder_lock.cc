#include "io/folder_lock.h"

namespace keldrave {

MayFail FolderLock::take() {
  runtime_.poll_interrupt();
  LockResult locked = fs().lock_folder(name_);
  if (locked.code != 0) {
    fail(locked.code, Operation::lock);
    return {};
  }
  open_ = locked.handle >= 0;
  handle_ = locked.handle;
  return {};
}

}  // namespace keldrave
