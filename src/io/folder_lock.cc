#include "io/folder_lock.h"

#include "fs/error_code.h"

namespace keldrave {

HeldFolder::~HeldFolder() {
  FileSystem& fs = runtime_.file_system();
  if (lock_ != -1) fs.close(lock_);
  if (folder_ != -1) fs.close(folder_);
}

HeldFolder::Held HeldFolder::hold(bool make_missing) {
  FileSystem& fs = runtime_.file_system();
  FolderResult opened = fs.hold_folder(path_);
  bool made = false;
  if (opened.code != 0 && make_missing && is_not_found(opened.code)) {
    int code = fs.make_folder(path_);
    made = code == 0;
    if (made || is_already_there(code)) opened = fs.hold_folder(path_);
  }
  if (opened.code != 0) return Held::not_held;
  folder_ = opened.handle;
  return made ? Held::made : Held::held;
}

MayFail HeldFolder::lock() {
  runtime_.poll_interrupt();  // the run's one look here, held or not
  if (folder_ == -1) return {};
  LockResult locked = runtime_.file_system().lock_folder(folder_);
  switch (locked.outcome) {
    case LockResult::Outcome::locked:
      lock_ = locked.handle;
      break;
    case LockResult::Outcome::held_elsewhere:
      runtime_.record_failure({locked.code, Operation::lock, path_});
      break;
    case LockResult::Outcome::cannot_lock:
      why_unlocked_ = locked.code;
      break;
  }
  return {};
}

void HeldFolder::place(const std::string& path, const std::string& name) {
  if (folder_ != -1) runtime_.locate(path, {folder_, name});
}

}  // namespace keldrave
