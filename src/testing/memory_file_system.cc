#include "testing/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "fs/error_code.h"
#include "fs/path.h"

namespace keldrave {

std::string MemoryFileSystem::key(std::string name) {
#ifdef _WIN32
  std::replace(name.begin(), name.end(), '\\', '/');
#endif
  return name;
}

void MemoryFileSystem::put(const std::string& name, Bytes bytes) {
  files_[key(name)] = std::make_shared<Bytes>(std::move(bytes));
}

std::string MemoryFileSystem::resolved(const std::string& name) const {
  std::string at = key(name);
  // A loop of links ends nowhere, as a name that is not here.
  for (size_t hops = 0; hops <= links_.size(); ++hops) {
    auto link = links_.find(at);
    if (link == links_.end()) return at;
    at = link->second;
  }
  return {};
}

std::string MemoryFileSystem::name_in(int folder, const std::string& given) const {
  std::string name = key(given);
  if (folder == kAsGiven) {
    size_t slash = name.rfind('/');
    if (slash == std::string::npos || slash == 0) return name;
    return resolved(name.substr(0, slash)) + name.substr(slash);
  }
  auto held = held_.find(folder);
  if (held == held_.end()) return {};
  if (held->second == 0) return name;
  for (const auto& [path, id] : directories_) {
    if (id == held->second) return name.insert(0, path + "/");
  }
  return {};  // the folder is gone
}

int MemoryFileSystem::folder_id(std::string folder) const {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty() || folder == ".") return 0;
  auto it = directories_.find(resolved(folder));
  return it == directories_.end() ? -1 : it->second;
}

void MemoryFileSystem::rename_folder(const std::string& given_from, const std::string& given_to) {
  const std::string from = key(given_from);
  const std::string to = key(given_to);
  auto moved = [&](auto& names) {
    auto copy = names;
    names.clear();
    for (auto& [name, value] : copy) {
      bool inside = name == from || name.starts_with(from + "/");
      names[inside ? to + name.substr(from.size()) : name] = value;
    }
  };
  moved(directories_);
  moved(files_);
  moved(links_);
  moved(faults_);
}

Bytes MemoryFileSystem::contents(const std::string& name) const {
  auto it = files_.find(resolved(name_in(kAsGiven, name)));
  return it == files_.end() ? Bytes{} : *it->second;
}

std::vector<std::string> MemoryFileSystem::names() const {
  std::set<std::string> result;
  for (const auto& [name, bytes] : files_) result.insert(name);
  for (const auto& [name, target] : links_) result.insert(name);
  return {result.begin(), result.end()};
}

std::map<std::string, Bytes> MemoryFileSystem::files() const {
  std::map<std::string, Bytes> result;
  for (const std::string& name : names()) result[name] = contents(name);
  return result;
}

size_t MemoryFileSystem::used() const {
  std::set<const Bytes*> seen;
  size_t total = 0;
  auto count = [&](const std::shared_ptr<Bytes>& bytes) {
    if (seen.insert(bytes.get()).second) total += bytes->size();
  };
  for (const auto& [name, bytes] : files_) count(bytes);
  for (const auto& [id, handle] : handles_) count(handle.bytes);
  return total;
}

int MemoryFileSystem::fault(const std::string& name, int Faults::*which) const {
  auto it = faults_.find(key(name));
  return it == faults_.end() ? 0 : it->second.*which;
}

OpenResult MemoryFileSystem::add_handle(const std::string& name, const std::string& file, Access access) {
  int handle = next_handle_++;
  const auto& bytes = files_.at(file);
  handles_[handle] = {name, bytes, access == Access::read_only};
  return {0, handle, static_cast<int64_t>(bytes->size())};
}

OpenResult MemoryFileSystem::open_in(int folder, const std::string& given, Access access) {
  const std::string name = name_in(folder, given);
  if (name.empty()) return {code_from_errno(ENOENT)};
  if (int code = fault(name, &Faults::open)) return {code};
  std::string file = resolved(name);
  if (directories_.count(file)) return {code_from_errno(EISDIR)};
  if (!files_.count(file)) return {code_from_errno(ENOENT)};
  return add_handle(name, file, access);
}

OpenResult MemoryFileSystem::create_in(int folder, const std::string& given) {
  OpenResult made = open_over(folder, given);
  if (made.code != 0) return made;
  cut_to(made.handle, 0);
  made.size = 0;
  if (after_create) after_create(given);
  return made;
}

OpenResult MemoryFileSystem::open_to_write_in(int folder, const std::string& given) {
  OpenResult made = open_over(folder, given);
  if (made.code == 0 && after_create) after_create(given);
  return made;
}

OpenResult MemoryFileSystem::open_over(int folder, const std::string& given) {
  const std::string name = name_in(folder, given);
  if (name.empty()) return {code_from_errno(ENOENT)};
  if (int code = fault(name, &Faults::open)) return {code};
  if (links_.count(name)) return {code_from_errno(ELOOP)};
  if (directories_.count(name)) return {code_from_errno(EISDIR)};
  if (const std::string folder = split(name).folder; folder != "." && directories_.count(folder) == 0) {
    return {code_from_errno(ENOENT)};
  }
  auto it = files_.find(name);
  if (it == files_.end()) {
    files_[name] = std::make_shared<Bytes>();
  } else {
    for (const auto& [id, handle] : handles_) {
      if (handle.read_only && handle.bytes == it->second) return {kFileInUse};
    }
  }
  return add_handle(name, name, Access::read_write);
}

int MemoryFileSystem::cut_to(int handle, int64_t size) {
  auto it = handles_.find(handle);
  if (it == handles_.end() || it->second.read_only) return code_from_errno(EBADF);
  it->second.bytes->resize(static_cast<size_t>(size));
  return 0;
}

IoResult MemoryFileSystem::read_at(int handle, int64_t pos, std::span<uint8_t> dst) {
  ++reads;
  auto it = handles_.find(handle);
  if (it == handles_.end()) return {code_from_errno(EBADF)};
  if (int code = fault(it->second.name, &Faults::read)) {
    size_t from = faults_.at(it->second.name).read_from;
    if (pos + static_cast<int64_t>(dst.size()) > static_cast<int64_t>(from)) return {code};
  }
  const Bytes& bytes = *it->second.bytes;
  if (pos < 0 || static_cast<uint64_t>(pos) >= bytes.size()) return {};
  size_t count = std::min(dst.size(), bytes.size() - static_cast<size_t>(pos));
  if (count != 0) std::memcpy(dst.data(), bytes.data() + pos, count);
  return {0, count};
}

IoResult MemoryFileSystem::write_at(int handle, int64_t pos, std::span<const uint8_t> src) {
  ++writes;
  auto it = handles_.find(handle);
  if (it == handles_.end()) return {code_from_errno(EBADF)};
  if (it->second.read_only) return {code_from_errno(EBADF)};
  if (pos < 0) return {code_from_errno(EINVAL)};
  size_t count = src.size();
  int cause = 0;  // what cut the write short, as the system would say
  if (int code = fault(it->second.name, &Faults::write)) {
    size_t from = faults_.at(it->second.name).write_from;
    if (static_cast<size_t>(pos) >= from) return {code};
    if (from - static_cast<size_t>(pos) < count) {
      count = from - static_cast<size_t>(pos);
      cause = code;
    }
  }
  if (capacity_) {
    auto at = static_cast<size_t>(pos);
    size_t limit = std::max(it->second.bytes->size(), at) + (*capacity_ - std::min(*capacity_, used()));
    if (limit - at < count) {
      count = limit - at;
      cause = code_from_errno(ENOSPC);
    }
  }
  Bytes& bytes = *it->second.bytes;
  size_t end = static_cast<size_t>(pos) + count;
  if (bytes.size() < end) bytes.resize(end);
  if (count != 0) std::memcpy(bytes.data() + pos, src.data(), count);
  return {0, count, cause};
}

int MemoryFileSystem::close(int handle) {
  if (locks_.erase(handle) != 0 || held_.erase(handle) != 0 || file_locks_.erase(handle) != 0) return 0;
  auto it = handles_.find(handle);
  if (it == handles_.end()) return code_from_errno(EBADF);
  int code = fault(it->second.name, &Faults::close);
  handles_.erase(it);
  return code;
}

int MemoryFileSystem::remove_in(int folder, const std::string& given) {
  const std::string name = name_in(folder, given);
  if (name.empty()) return code_from_errno(ENOENT);
  if (int code = fault(name, &Faults::remove)) return code;
  if (directories_.count(name)) return code_from_errno(EISDIR);
  if (links_.erase(name) != 0) return 0;
  return files_.erase(name) ? 0 : code_from_errno(ENOENT);
}

bool MemoryFileSystem::remove_own_in(int folder, const std::string& given, int handle) {
  const std::optional<FileId> own = id_of(handle);
  const std::string name = name_in(folder, given);
  auto it = files_.find(name);
  if (!own || name.empty() || links_.count(name) != 0 || it == files_.end() ||
      id_of_bytes(*it->second) != *own)
    return false;
  if (fault(name, &Faults::remove) != 0) return false;
  files_.erase(it);
  return true;
}

std::optional<FileId> MemoryFileSystem::id_of(int handle) const {
  if (auto it = handles_.find(handle); it != handles_.end()) return id_of_bytes(*it->second.bytes);
  if (auto it = file_locks_.find(handle); it != file_locks_.end()) return id_of_bytes(*it->second.bytes);
  return std::nullopt;
}

FileKind MemoryFileSystem::kind_of(const std::string& given) const {
  const std::string name = resolved(name_in(kAsGiven, given));
  if (directories_.count(name) != 0 || name == ".") return FileKind::folder;
  return files_.count(name) != 0 ? FileKind::file : FileKind::none;
}

FileKind MemoryFileSystem::kind_in(int folder, const std::string& given) const {
  const std::string name = name_in(folder, given);
  if (links_.count(name) != 0) return FileKind::other;
  if (directories_.count(name) != 0) return FileKind::folder;
  return files_.count(name) != 0 ? FileKind::file : FileKind::none;
}

int64_t MemoryFileSystem::size_now(int handle) {
  if (auto lock = file_locks_.find(handle); lock != file_locks_.end())
    return static_cast<int64_t>(lock->second.bytes->size());
  auto it = handles_.find(handle);
  return it == handles_.end() ? -1 : static_cast<int64_t>(it->second.bytes->size());
}

FolderResult MemoryFileSystem::hold_folder(const std::string& path) {
  int id = folder_id(key(path));
  if (id < 0) {
    std::string name = resolved(key(path));
    return {code_from_errno(files_.count(name) != 0 ? ENOTDIR : ENOENT)};
  }
  int handle = next_handle_++;
  held_[handle] = id;
  return {0, handle};
}

int MemoryFileSystem::make_folder(const std::string& path) {
  std::string name = key(path);
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  if (exists(name) || directories_.count(name) != 0 || name == ".") return code_from_errno(EEXIST);
  size_t slash = name.rfind('/');
  if (slash != std::string::npos && folder_id(name.substr(0, slash)) < 0) return code_from_errno(ENOENT);
  make_directory(name);
  return 0;
}

LockResult MemoryFileSystem::lock_folder(int folder) {
  using Outcome = LockResult::Outcome;
  auto held = held_.find(folder);
  if (held == held_.end()) return {Outcome::cannot_lock, code_from_errno(EBADF)};
  const int id = held->second;
  if (auto why = unlockable_.find(id); why != unlockable_.end()) return {Outcome::cannot_lock, why->second};
  bool busy = locked_elsewhere_.count(id) != 0 ||
              std::any_of(locks_.begin(), locks_.end(), [&](const auto& lock) { return lock.second == id; });
  if (busy) return {Outcome::held_elsewhere, code_from_errno(EWOULDBLOCK)};
  int handle = next_handle_++;
  locks_[handle] = id;
  return {Outcome::locked, 0, handle};
}

int MemoryFileSystem::locked_by_another_run(const std::string& path) {
  int id = folder_id(key(path));
  return id >= 0 && locked_elsewhere_.count(id) != 0 ? code_from_errno(EWOULDBLOCK) : 0;
}

LockResult MemoryFileSystem::lock_file(const std::string& given) {
  const std::string name = key(given);
  if (int code = fault(name, &Faults::open)) return {.open_code = code};
  if (links_.count(name) != 0) return {.open_code = code_from_errno(ELOOP)};
  if (directories_.count(name) != 0) return {.open_code = code_from_errno(EISDIR)};
  if (size_t slash = name.rfind('/'); slash != std::string::npos && folder_id(name.substr(0, slash)) < 0) {
    return {.open_code = code_from_errno(ENOENT)};
  }
  const bool made = files_.count(name) == 0;
  if (made) files_[name] = std::make_shared<Bytes>();
  const bool busy = files_locked_elsewhere_.count(name) != 0 ||
                    std::any_of(file_locks_.begin(), file_locks_.end(),
                                [&](const auto& lock) { return lock.second.name == name; });
  if (busy) {
    return {.outcome = LockResult::Outcome::held_elsewhere,
            .code = code_from_errno(EWOULDBLOCK),
            .handle = made ? add_handle(name, name, Access::read_write).handle : -1,
            .made = made};
  }
  int handle = next_handle_++;
  file_locks_[handle] = {name, files_.at(name)};
  return {.outcome = LockResult::Outcome::locked, .handle = handle, .made = made};
}

std::vector<std::string> MemoryFileSystem::names_in(const std::string& given) const {
  std::string folder = key(given);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const bool here = folder.empty() || folder == ".";
  if (!here) folder = resolved(folder);
  if (!here && directories_.count(folder) == 0) return {};
  std::set<std::string> result;
  auto add = [&](const std::string& name) {
    if (here) {
      if (name.find('/') == std::string::npos) result.insert(name);
    } else if (name.starts_with(folder + "/") && name.find('/', folder.size() + 1) == std::string::npos) {
      result.insert(name.substr(folder.size() + 1));
    }
  };
  for (const auto& [name, bytes] : files_) add(name);
  for (const auto& [name, target] : links_) add(name);
  for (const auto& [name, id] : directories_) add(name);
  return {result.begin(), result.end()};
}

std::string MemoryFileSystem::reason(int code) const { return std::strerror(errno_from_code(code)); }

bool MemoryFileSystem::same_file(const std::string& a, const std::string& b) const {
  // Through symbolic links, as the system's stat() goes.
  auto first = files_.find(resolved(a));
  auto second = files_.find(resolved(b));
  if (first == files_.end() || second == files_.end()) {
    return first == files_.end() && second == files_.end() && key(a) == key(b);
  }
  return first->second == second->second;
}

}  // namespace keldrave
