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

Bytes MemoryFileSystem::contents(const std::string& name) const {
  auto it = files_.find(resolved(name));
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

OpenResult MemoryFileSystem::open(const std::string& name, Access access) {
  if (int code = fault(name, &Faults::open)) return {code};
  std::string file = resolved(name);
  if (directories_.count(file)) return {code_from_errno(EISDIR)};
  if (!files_.count(file)) return {code_from_errno(ENOENT)};
  return add_handle(name, file, access);
}

OpenResult MemoryFileSystem::create(const std::string& given) {
  const std::string name = key(given);
  if (int code = fault(name, &Faults::open)) return {code};
  if (links_.count(name)) return {code_from_errno(ELOOP)};
  if (directories_.count(name)) return {code_from_errno(EISDIR)};
  // A name in a folder ("out/WALLLIST.DAT") needs the folder.
  if (const std::string folder = split(name).folder; folder != "." && directories_.count(folder) == 0) {
    return {code_from_errno(ENOENT)};
  }
  auto it = files_.find(name);
  if (it != files_.end()) {
    for (const auto& [id, handle] : handles_) {
      if (handle.read_only && handle.bytes == it->second) return {kFileInUse};
    }
    it->second->clear();
  } else {
    files_[name] = std::make_shared<Bytes>();
  }
  return add_handle(name, name, Access::read_write);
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
  if (locks_.erase(handle) != 0) return 0;
  auto it = handles_.find(handle);
  if (it == handles_.end()) return code_from_errno(EBADF);
  int code = fault(it->second.name, &Faults::close);
  handles_.erase(it);
  return code;
}

int MemoryFileSystem::remove(const std::string& given) {
  const std::string name = key(given);
  if (int code = fault(name, &Faults::remove)) return code;
  if (directories_.count(name)) return code_from_errno(EISDIR);
  if (links_.erase(name) != 0) return 0;
  return files_.erase(name) ? 0 : code_from_errno(ENOENT);
}

FileKind MemoryFileSystem::kind_of(const std::string& given) const {
  const std::string name = key(given);
  if (directories_.count(name) != 0) return FileKind::folder;
  return files_.count(name) != 0 ? FileKind::file : FileKind::none;
}

int64_t MemoryFileSystem::size_now(int handle) {
  auto it = handles_.find(handle);
  return it == handles_.end() ? -1 : static_cast<int64_t>(it->second.bytes->size());
}

LockResult MemoryFileSystem::lock_folder(const std::string& given) {
  const std::string folder = key(given);
  bool held =
      locked_elsewhere_.count(folder) != 0 ||
      std::any_of(locks_.begin(), locks_.end(), [&](const auto& lock) { return lock.second == folder; });
  if (held) return {code_from_errno(EWOULDBLOCK)};
  int handle = next_handle_++;
  locks_[handle] = folder;
  return {0, handle};
}

std::string MemoryFileSystem::reason(int code) const { return std::strerror(errno_from_code(code)); }

bool MemoryFileSystem::same_file(const std::string& a, const std::string& b) const {
  auto first = files_.find(key(a));
  auto second = files_.find(key(b));
  if (first == files_.end() || second == files_.end()) {
    return first == files_.end() && second == files_.end() && key(a) == key(b);
  }
  return first->second == second->second;
}

}  // namespace keldrave
