#include "testing/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "fs/error_code.h"

namespace keldrave {

void MemoryFileSystem::put(const std::string& name, Bytes bytes) {
  files_[name] = std::make_shared<Bytes>(std::move(bytes));
}

Bytes MemoryFileSystem::contents(const std::string& name) const {
  auto it = files_.find(name);
  return it == files_.end() ? Bytes{} : *it->second;
}

std::vector<std::string> MemoryFileSystem::names() const {
  std::vector<std::string> result;
  for (const auto& [name, bytes] : files_) result.push_back(name);
  return result;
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
  auto it = faults_.find(name);
  return it == faults_.end() ? 0 : it->second.*which;
}

Opened MemoryFileSystem::add_handle(const std::string& name, Access access) {
  int handle = next_handle_++;
  const auto& bytes = files_.at(name);
  handles_[handle] = {name, bytes, access == Access::read_only};
  return {0, handle, static_cast<int64_t>(bytes->size())};
}

Opened MemoryFileSystem::open(const std::string& name, Access access) {
  if (int code = fault(name, &Faults::open)) return {code};
  if (directories_.count(name)) return {code_from_errno(EISDIR)};
  if (!files_.count(name)) return {code_from_errno(ENOENT)};
  return add_handle(name, access);
}

Opened MemoryFileSystem::create(const std::string& name) {
  if (int code = fault(name, &Faults::open)) return {code};
  if (directories_.count(name)) return {code_from_errno(EISDIR)};
  auto it = files_.find(name);
  if (it != files_.end()) {
    for (const auto& [id, handle] : handles_) {
      if (handle.read_only && handle.bytes == it->second) return {kFileInUse};
    }
    it->second->clear();
  } else {
    files_[name] = std::make_shared<Bytes>();
  }
  return add_handle(name, Access::read_write);
}

Transferred MemoryFileSystem::read_at(int handle, int64_t pos, std::span<uint8_t> dst) {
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

Transferred MemoryFileSystem::write_at(int handle, int64_t pos, std::span<const uint8_t> src) {
  ++writes;
  auto it = handles_.find(handle);
  if (it == handles_.end()) return {code_from_errno(EBADF)};
  if (it->second.read_only) return {code_from_errno(EBADF)};
  if (pos < 0) return {code_from_errno(EINVAL)};
  size_t count = src.size();
  if (int code = fault(it->second.name, &Faults::write)) {
    size_t from = faults_.at(it->second.name).write_from;
    if (static_cast<size_t>(pos) >= from) return {code};
    count = std::min(count, from - static_cast<size_t>(pos));
  }
  if (capacity_) {
    auto at = static_cast<size_t>(pos);
    size_t limit = std::max(it->second.bytes->size(), at) + (*capacity_ - std::min(*capacity_, used()));
    count = std::min(count, limit - at);
  }
  Bytes& bytes = *it->second.bytes;
  size_t end = static_cast<size_t>(pos) + count;
  if (bytes.size() < end) bytes.resize(end);
  if (count != 0) std::memcpy(bytes.data() + pos, src.data(), count);
  return {0, count};
}

int MemoryFileSystem::close(int handle) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) return code_from_errno(EBADF);
  int code = fault(it->second.name, &Faults::close);
  handles_.erase(it);
  return code;
}

int MemoryFileSystem::remove(const std::string& name) {
  if (int code = fault(name, &Faults::remove)) return code;
  if (directories_.count(name)) return code_from_errno(EISDIR);
  return files_.erase(name) ? 0 : code_from_errno(ENOENT);
}

std::string MemoryFileSystem::reason(int code) const { return std::strerror(errno_from_code(code)); }

bool MemoryFileSystem::same_file(const std::string& a, const std::string& b) const {
  auto first = files_.find(a);
  auto second = files_.find(b);
  if (first == files_.end() || second == files_.end()) {
    return first == files_.end() && second == files_.end() && a == b;
  }
  return first->second == second->second;
}

}  // namespace keldrave
