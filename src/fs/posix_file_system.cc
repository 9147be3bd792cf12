#include "fs/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "fs/error_code.h"
#include "fs/path.h"

namespace keldrave {
namespace {

bool same_identity(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

PosixFileSystem::~PosixFileSystem() {
  for (const auto& [fd, identity] : open_) ::close(fd);
  for (const auto& [fd, why] : folders_) ::close(fd);
  for (const auto& [fd, identity] : locks_) ::close(fd);
}

int PosixFileSystem::at(int folder) { return folder == kAsGiven ? AT_FDCWD : folder; }

OpenResult PosixFileSystem::opened(int fd, Access access) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int code = code_from_errno(errno);
    ::close(fd);
    return {code};
  }
  // Only ordinary files have positions and a size; a directory, a pipe or a
  // device is refused here rather than half-read later.
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return {code_from_errno(S_ISDIR(st.st_mode) ? EISDIR : ESPIPE)};
  }
  // The open was non-blocking so that a pipe could not hold it up; an
  // ordinary file is read the ordinary way.
  int flags = ::fcntl(fd, F_GETFL);
  if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  open_[fd] = {st.st_dev, st.st_ino, access == Access::read_only};
  return {0, fd, static_cast<int64_t>(st.st_size)};
}

OpenResult PosixFileSystem::open_in(int folder, const std::string& name, Access access) {
  int mode = access == Access::read_only ? O_RDONLY : O_RDWR;
  int fd = ::openat(at(folder), name.c_str(), mode | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {code_from_errno(errno)};
  return opened(fd, access);
}

bool PosixFileSystem::held_read_only(int folder, const std::string& name) const {
  // The name itself: a symbolic link is refused as such, whatever it names.
  struct stat st {};
  if (::fstatat(at(folder), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  for (const auto& [fd, identity] : open_) {
    if (identity.read_only && identity.device == st.st_dev && identity.inode == st.st_ino) {
      return true;
    }
  }
  return false;
}

OpenResult PosixFileSystem::create_in(int folder, const std::string& name) {
  if (held_read_only(folder, name)) return {kFileInUse};
  // O_NOFOLLOW: a symbolic link at the name fails with ELOOP, dangling or
  // not, so that nothing is written where the name leads.
  int fd = ::openat(at(folder), name.c_str(),
                    O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return {code_from_errno(errno)};
  return opened(fd, Access::read_write);
}

OpenResult PosixFileSystem::open_to_write_in(int folder, const std::string& name) {
  if (held_read_only(folder, name)) return {kFileInUse};
  // No O_TRUNC: the file is cut only once what it holds has been looked at.
  int fd = ::openat(at(folder), name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return {code_from_errno(errno)};
  return opened(fd, Access::read_write);
}

int PosixFileSystem::cut_to(int handle, int64_t size) {
  while (::ftruncate(handle, static_cast<off_t>(size)) != 0) {
    if (errno != EINTR) return code_from_errno(errno);
  }
  return 0;
}

IoResult PosixFileSystem::read_at(int handle, int64_t pos, std::span<uint8_t> dst) {
  if (pos < 0) return {};
  size_t done = 0;
  while (done < dst.size()) {
    ssize_t got = ::pread(handle, dst.data() + done, dst.size() - done,
                          static_cast<off_t>(pos + static_cast<int64_t>(done)));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return {code_from_errno(errno), 0};
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return {0, done};
}

IoResult PosixFileSystem::write_at(int handle, int64_t pos, std::span<const uint8_t> src) {
  if (pos < 0) return {code_from_errno(EINVAL), 0};
  size_t done = 0;
  while (done < src.size()) {
    ssize_t put = ::pwrite(handle, src.data() + done, src.size() - done,
                           static_cast<off_t>(pos + static_cast<int64_t>(done)));
    if (put < 0 && errno == EINTR) continue;
    // A full disk, and a limit on the size of files (SIGXFSZ ignored), come
    // up short.
    if (put < 0 && (errno == ENOSPC || errno == EFBIG || done > 0)) return {0, done, code_from_errno(errno)};
    if (put < 0) return {code_from_errno(errno), 0};
    if (put == 0) break;
    done += static_cast<size_t>(put);
  }
  return {0, done};
}

int PosixFileSystem::close(int handle) {
  open_.erase(handle);
  folders_.erase(handle);
  if (locks_.erase(handle) != 0) ::flock(handle, LOCK_UN);  // the held folder shares it
  return ::close(handle) == 0 ? 0 : code_from_errno(errno);
}

int PosixFileSystem::remove_in(int folder, const std::string& name) {
  return ::unlinkat(at(folder), name.c_str(), 0) == 0 ? 0 : code_from_errno(errno);
}

bool PosixFileSystem::remove_own_in(int folder, const std::string& name, int handle) {
  struct stat own {};
  struct stat now {};
  if (::fstat(handle, &own) != 0 || ::fstatat(at(folder), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
    return false;
  if (!S_ISREG(now.st_mode) || !same_identity(own, now)) return false;
  return ::unlinkat(at(folder), name.c_str(), 0) == 0;
}

std::optional<FileId> PosixFileSystem::id_of(int handle) const {
  struct stat st {};
  if (::fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

int64_t PosixFileSystem::size_now(int handle) {
  struct stat st {};
  return ::fstat(handle, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

bool PosixFileSystem::is_symbolic_link_in(int folder, const std::string& name) const {
  struct stat st {};
  return ::fstatat(at(folder), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

FileKind PosixFileSystem::kind_in(int folder, const std::string& name) const {
  struct stat st {};
  if (::fstatat(at(folder), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return FileKind::none;
  if (S_ISREG(st.st_mode)) return FileKind::file;
  return S_ISDIR(st.st_mode) ? FileKind::folder : FileKind::other;
}

FolderResult PosixFileSystem::hold_folder(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int unlockable = 0;
  if (fd < 0 && errno == EACCES) {
    // A folder that may be searched but not read: held for the names in
    // it, but flock() takes no descriptor opened for search only.
    unlockable = code_from_errno(EACCES);
#if defined(O_PATH)
    fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#elif defined(O_SEARCH)
    fd = ::open(path.c_str(), O_SEARCH | O_DIRECTORY | O_CLOEXEC);
#endif
  }
  if (fd < 0) return {code_from_errno(errno)};
  folders_[fd] = unlockable;
  return {0, fd};
}

int PosixFileSystem::make_folder(const std::string& path) {
  return ::mkdir(path.c_str(), 0777) == 0 ? 0 : code_from_errno(errno);
}

LockResult PosixFileSystem::lock_folder(int folder) {
  using Outcome = LockResult::Outcome;
  auto held = folders_.find(folder);
  if (held == folders_.end()) return {Outcome::cannot_lock, code_from_errno(EBADF)};
  if (held->second != 0) return {Outcome::cannot_lock, held->second};
  struct stat st {};
  int lock = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
  if (lock < 0 || ::fstat(lock, &st) != 0) {
    int code = code_from_errno(errno);
    if (lock >= 0) ::close(lock);
    return {Outcome::cannot_lock, code};
  }
  if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
    int error = errno;
    ::close(lock);
    // Only another holder refuses the run; a file system that cannot lock
    // lets it go on without the lock.
    return {error == EWOULDBLOCK ? Outcome::held_elsewhere : Outcome::cannot_lock, code_from_errno(error)};
  }
  locks_[lock] = {st.st_dev, st.st_ino, false};
  return {Outcome::locked, 0, lock};
}

int PosixFileSystem::locked_by_another_run(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st {};
  bool another = false;
  if (::fstat(fd, &st) == 0) {
    bool own = std::any_of(locks_.begin(), locks_.end(), [&](const auto& lock) {
      return lock.second.device == st.st_dev && lock.second.inode == st.st_ino;
    });
    // A lock that this look takes goes with the descriptor, at once.
    another = !own && ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  }
  ::close(fd);
  return another ? code_from_errno(EWOULDBLOCK) : 0;
}

LockResult PosixFileSystem::lock_file(const std::string& name) {
  // Opened to read only, so that a file that may not be written is locked
  // all the same, and refused by its create.
  bool made = true;
  int fd = ::open(name.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0 && errno == EEXIST) {
    made = false;
    fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  }
  if (fd < 0) return {.open_code = code_from_errno(errno)};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int error = S_ISDIR(st.st_mode) ? EISDIR : ESPIPE;
    ::close(fd);
    return {.open_code = code_from_errno(error)};
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int error = errno;
    // The file made is kept open, to be told from another at its name.
    if (made) {
      open_[fd] = {0, 0, false};
    } else {
      ::close(fd);
    }
    // cppcheck-suppress resourceLeak
    return {.outcome =
                error == EWOULDBLOCK ? LockResult::Outcome::held_elsewhere : LockResult::Outcome::cannot_lock,
            .code = code_from_errno(error),
            .handle = made ? fd : -1,
            .made = made};
  }
  open_[fd] = {0, 0, false};  // as a folder's lock: never taken for the WAD
  // cppcheck-suppress resourceLeak
  return {.outcome = LockResult::Outcome::locked, .handle = fd, .made = made};
}

std::string PosixFileSystem::reason(int code) const {
  // Only ordinary files are opened: anything else was refused with ESPIPE.
  if (code == code_from_errno(ESPIPE)) return "not an ordinary file";
  if (int error = errno_from_code(code); error != 0) return std::strerror(error);
  return "an error that the system numbers above 254";
}

FileKind PosixFileSystem::kind_of(const std::string& name) const {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return FileKind::none;
  if (S_ISREG(st.st_mode)) return FileKind::file;
  return S_ISDIR(st.st_mode) ? FileKind::folder : FileKind::other;
}

std::string PosixFileSystem::current_directory() const {
  std::vector<char> path(4096);
  while (::getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    path.resize(path.size() * 2);
  }
  return path.data();
}

bool PosixFileSystem::same_file(const std::string& a, const std::string& b) const {
  struct stat first {};
  struct stat second {};
  bool first_exists = ::stat(a.c_str(), &first) == 0;
  bool second_exists = ::stat(b.c_str(), &second) == 0;
  if (first_exists || second_exists) return first_exists && second_exists && same_identity(first, second);
  auto [folder_a, leaf_a] = split(a);
  auto [folder_b, leaf_b] = split(b);
  if (leaf_a.empty() || leaf_a != leaf_b) return false;
  return ::stat(folder_a.c_str(), &first) == 0 && ::stat(folder_b.c_str(), &second) == 0 &&
         same_identity(first, second);
}

std::vector<std::string> PosixFileSystem::names_in_current_directory() const {
  std::vector<std::string> names;
  DIR* dir = ::opendir(".");
  if (dir == nullptr) return names;
  // One thread reads this directory stream; readdir_r is deprecated.
  // cppcheck-suppress readdirCalled
  while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  return names;
}

std::vector<std::string> PosixFileSystem::names_in(const std::string& folder) const {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  // cppcheck-suppress readdirCalled
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

}  // namespace keldrave
