// Finds directory entries by name without walking the directory: every entry
// sorted by name, then by place. Built once, each look-up costs a binary
// search, whatever names the WAD holds.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "wad/directory.h"

namespace keldrave {

class LumpIndex {
 public:
  explicit LumpIndex(const Directory& directory);

  // The first entry at index `from` or later that carries the name.
  std::optional<size_t> first_from(const NAMET& name, size_t from) const;
  // The last entry of the directory that carries the name.
  std::optional<size_t> last(const NAMET& name) const;

 private:
  struct Key {
    uint64_t name;  // the 8 bytes, first byte highest: orders as the bytes do
    uint64_t index;
    auto operator<=>(const Key&) const = default;
  };
  static uint64_t key_of(const NAMET& name);

  std::vector<Key> keys_;
};

}  // namespace keldrave
