#include "wad/directory.h"

#include <cstring>

namespace keldrave {

Directory::Directory(std::vector<uint8_t> bytes, int32_t count)
    : bytes_(std::move(bytes)), declared_(count > 0 ? static_cast<size_t>(count) : 0) {
  if (bytes_.size() > declared_ * kEntryBytes) bytes_.resize(declared_ * kEntryBytes);
  bytes_.resize(bytes_.size() - bytes_.size() % kEntryBytes);
}

NAMET Directory::name(size_t i) const {
  NAMET name;
  std::memcpy(name.data(), entry(i) + 8, name.size());
  return name;
}

Directory::Search Directory::find(const NAMET& name, size_t from) const {
  for (size_t i = from; i < available(); ++i) {
    if (std::memcmp(entry(i) + 8, name.data(), name.size()) == 0) return {Search::kFound, i};
  }
  return {from < declared_ && cut_short() ? Search::kCutShort : Search::kMissing, 0};
}

}  // namespace keldrave
