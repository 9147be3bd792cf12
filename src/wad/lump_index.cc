#include "wad/lump_index.h"

#include <algorithm>

namespace keldrave {

uint64_t LumpIndex::key_of(const NAMET& name) {
  uint64_t key = 0;
  for (uint8_t byte : name) key = (key << 8) | byte;
  return key;
}

LumpIndex::LumpIndex(const Directory& directory) {
  keys_.reserve(directory.available());
  for (size_t i = 0; i < directory.available(); ++i) keys_.push_back({key_of(directory.name(i)), i});
  std::sort(keys_.begin(), keys_.end());
}

std::optional<size_t> LumpIndex::first_from(const NAMET& name, size_t from) const {
  uint64_t key = key_of(name);
  auto it = std::lower_bound(keys_.begin(), keys_.end(), Key{key, from});
  if (it == keys_.end() || it->name != key) return std::nullopt;
  return it->index;
}

std::optional<size_t> LumpIndex::last(const NAMET& name) const {
  uint64_t key = key_of(name);
  auto it = std::upper_bound(keys_.begin(), keys_.end(), Key{key, UINT64_MAX});
  if (it == keys_.begin() || (--it)->name != key) return std::nullopt;
  return it->index;
}

}  // namespace keldrave
