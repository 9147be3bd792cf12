#include "fs/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
}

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

OpenResult PosixFileSystem::open(const std::string& name, Access access) {
  int mode = access == Access::read_only ? O_RDONLY : O_RDWR;
  int fd = ::open(name.c_str(), mode | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {code_from_errno(errno)};
  return opened(fd, access);
}

bool PosixFileSystem::held_read_only(const std::string& name) const {
  // The name itself: a symbolic link is refused as such, whatever it names.
  struct stat st {};
  if (::lstat(name.c_str(), &st) != 0) return false;
  for (const auto& [fd, identity] : open_) {
    if (identity.read_only && identity.device == st.st_dev && identity.inode == st.st_ino) {
      return true;
    }
  }
  return false;
}

OpenResult PosixFileSystem::create(const std::string& name) {
  if (held_read_only(name)) return {kFileInUse};
  // O_NOFOLLOW: a symbolic link at the name fails with ELOOP, dangling or
  // not, so that nothing is written where the name leads.
  int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return {code_from_errno(errno)};
  return opened(fd, Access::read_write);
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
  return ::close(handle) == 0 ? 0 : code_from_errno(errno);
}

int PosixFileSystem::remove(const std::string& name) {
  return ::unlink(name.c_str()) == 0 ? 0 : code_from_errno(errno);
}

int64_t PosixFileSystem::size_now(int handle) {
  struct stat st {};
  return ::fstat(handle, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

bool PosixFileSystem::is_symbolic_link(const std::string& name) const {
  struct stat st {};
  return ::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

LockResult PosixFileSystem::lock_folder(const std::string& folder) {
  // A folder that cannot be opened: its first create says what is wrong.
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {};
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int error = errno;
    ::close(fd);
    // Only another holder refuses the run; a file system that cannot lock
    // lets it go on without the lock.
    return {error == EWOULDBLOCK ? code_from_errno(error) : 0};
  }
  open_[fd] = {0, 0, false};  // closed as a file is; never taken for the WAD
  return {0, fd};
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

}  // namespace keldrave
