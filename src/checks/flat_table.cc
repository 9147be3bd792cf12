#include "checks/flat_table.h"

#include "io/text.h"

namespace keldrave {

namespace {

LumpName in_upper_case(LumpName name) {
  for (uint8_t& byte : name.bytes) byte = static_cast<uint8_t>(upper(static_cast<char>(byte)));
  return name;
}

// Boom's markers: the name itself, or with its first letter doubled
// (FF_START, FF_END), letter case aside but for that first letter.
bool boom_marker(const LumpName& name, std::string_view marker) {
  LumpName upper_name = in_upper_case(name);
  if (upper_name == LumpName::of(marker)) return true;
  LumpName doubled = LumpName::of(std::string(1, marker[0]) + std::string(marker));
  return name.bytes[0] == static_cast<uint8_t>(marker[0]) && upper_name == doubled;
}

bool vanilla_start(const LumpName& name) {
  return name == LumpName::of("F_START") || name == LumpName::of("FF_START");
}
bool vanilla_end(const LumpName& name) {
  return name == LumpName::of("F_END") || name == LumpName::of("FF_END");
}

Flat flat_of(std::span<const LumpInSet> lumps, size_t at, int number) {
  return {at, number, lumps[at].name, lumps[at].file, lumps[at].size, lumps[at].offset};
}

}  // namespace

FlatTable FlatTable::of(std::span<const LumpInSet> lumps, GameTarget target) {
  FlatTable table;
  table.target_ = target;
  if (target == GameTarget::boom) {
    // The port's own WAD, loaded first, has a range of its own: there is
    // always one, if of no flat of the set.
    table.has_range_ = true;
    bool marking = false;
    for (size_t at = 0; at < lumps.size(); ++at) {
      if (boom_marker(lumps[at].name, "F_START")) {
        marking = true;
      } else if (boom_marker(lumps[at].name, "F_END")) {
        marking = false;
      } else if (marking) {
        int number = static_cast<int>(table.range_.size());
        table.range_.push_back(flat_of(lumps, at, number));
        table.numbers_[in_upper_case(lumps[at].name).key()] = number;
      } else if (lumps[at].file != 0 && lumps[at].size == kFlatBytes) {
        table.unmarked_.push_back(flat_of(lumps, at, -1));
      }
    }
    return table;
  }

  std::optional<size_t> start;
  std::optional<size_t> end;
  for (size_t at = 0; at < lumps.size(); ++at) {
    if (lumps[at].name == LumpName::of("F_START")) start = at;
    if (lumps[at].name == LumpName::of("F_END")) end = at;
  }
  // Without either marker the game stops before any number is needed; the
  // numbers then count from the directory's start.
  size_t first = start ? *start + 1 : 0;
  table.has_range_ = start && end && *end > *start;
  for (size_t at = 0; at < lumps.size(); ++at)
    table.numbers_[lumps[at].name.key()] = static_cast<int>(at) - static_cast<int>(first);

  // The entries each file marks as flats, its own start and end markers
  // around them (a file's markers stop at its end).
  std::vector<bool> marked(lumps.size(), false);
  bool marking = false;
  for (size_t at = 0; at < lumps.size(); ++at) {
    if (at > 0 && lumps[at].file != lumps[at - 1].file) marking = false;
    if (vanilla_start(lumps[at].name)) {
      marking = true;
    } else if (vanilla_end(lumps[at].name)) {
      marking = false;
    } else {
      marked[at] = marking;
    }
  }
  if (table.has_range_) {
    for (size_t at = first; at < *end; ++at) {
      table.range_.push_back(flat_of(lumps, at, static_cast<int>(at - first)));
      table.range_.back().marked = marked[at];
    }
  }
  for (size_t at = 0; at < lumps.size(); ++at) {
    const int number = static_cast<int>(at) - static_cast<int>(first);
    if (marked[at] && lumps[at].size != 0 && !(table.has_range_ && at >= first && at < *end))
      table.outside_.push_back(flat_of(lumps, at, number));
    if (!marked[at] && lumps[at].file != 0 && lumps[at].size == kFlatBytes &&
        !vanilla_start(lumps[at].name) && !vanilla_end(lumps[at].name))
      table.unmarked_.push_back(flat_of(lumps, at, number));
  }
  return table;
}

std::optional<int> FlatTable::number_of(const LumpName& name) const {
  auto found = numbers_.find(in_upper_case(name).key());
  if (found == numbers_.end()) return std::nullopt;
  return found->second;
}

const Flat* FlatTable::at(int number) const {
  if (number < 0 || static_cast<size_t>(number) >= range_.size()) return nullptr;
  return &range_[static_cast<size_t>(number)];
}

}  // namespace keldrave
