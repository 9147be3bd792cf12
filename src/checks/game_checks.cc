#include "checks/game_checks.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "io/little_endian.h"
#include "io/text.h"

namespace keldrave {
namespace {

// Work units: an entry of a texture lump's table, besides the bytes read
// for it and its checks; its checks copied from an earlier entry's of the
// same definition cost a unit more for each name, number and column range.
constexpr uint64_t kTextureUnits = 256;
// Of a patch's lump, at most this much is read: more than the largest
// picture the game can draw takes.
constexpr int64_t kMaxLumpBytes = int64_t{1} << 26;
// The patch lumps read last are kept in a buffer of this size, and at most
// this many of them, for the textures that use them again soon (a
// texture's patches are asked for twice over).
constexpr size_t kKeptBytes = size_t{128} << 10;
constexpr size_t kKeptLumps = 256;
// Looking a patch's lump up among those kept costs a unit for each one
// compared, whether it is found or not, and keeping one read anew a unit
// for each one kept: a lump of no bytes reads nothing, but its lookup and
// its place among the kept cost their time all the same.
constexpr uint64_t kKeptLookupUnit = 1;
// A texture lump of at most this size is read whole, once.
constexpr int64_t kWholeTextureLump = int64_t{8} << 20;
// Offset-table entries are read this many at a time.
constexpr size_t kTableBatch = 16384;

// A name as the game keeps a directory's: its bytes up to the first NUL.
LumpName as_stored(LumpName name) {
  auto nul = std::find(name.bytes.begin(), name.bytes.end(), uint8_t{0});
  std::fill(nul, name.bytes.end(), uint8_t{0});
  return name;
}

// A name as the game searches the directory for it: also in upper case.
LumpName searched(LumpName name) {
  name = as_stored(name);
  for (uint8_t& byte : name.bytes) byte = static_cast<uint8_t>(upper(static_cast<char>(byte)));
  return name;
}

// A name in upper case, all 8 bytes, as the index matches patch names.
LumpName upper_case(LumpName name) {
  for (uint8_t& byte : name.bytes) byte = static_cast<uint8_t>(upper(static_cast<char>(byte)));
  return name;
}

struct Located {
  size_t file = 0;
  size_t index = 0;  // in its file's directory
  DirectoryEntry entry;
};

// Names sorted, each once, with what is found of each.
template <typename T>
class NameTable {
 public:
  explicit NameTable(std::vector<LumpName> names) : names_(std::move(names)) {
    std::sort(names_.begin(), names_.end());
    names_.erase(std::unique(names_.begin(), names_.end()), names_.end());
    found_.resize(names_.size());
  }
  T* of(const LumpName& name) {
    auto it = std::lower_bound(names_.begin(), names_.end(), name);
    if (it == names_.end() || *it != name) return nullptr;
    return &found_[static_cast<size_t>(it - names_.begin())];
  }

 private:
  std::vector<LumpName> names_;
  std::vector<T> found_;
};

// The names of a PNAMES lump: as many of its count as its bytes hold whole.
std::vector<LumpName> read_names(WadReader& wad, const DirectoryEntry& lump, bool low_half_only,
                                 CheckWork& work) {
  std::array<uint8_t, 4> count_bytes{};
  if (lump.size < 4 || wad.read(lump.offset, count_bytes).count < 4) return {};
  const int32_t count = load_le32(count_bytes);
  int64_t wanted = low_half_only ? count & 0xFFFF : std::max(count, 0);
  if (!low_half_only) wanted = std::min<int64_t>(wanted, (int64_t{lump.size} - 4) / 8);
  if (!work.spend(static_cast<uint64_t>(wanted) * 8 * kReadByteUnits)) return {};
  std::vector<uint8_t> bytes;
  wad.read_up_to(int64_t{lump.offset} + 4, wanted * 8, bytes);
  std::vector<LumpName> names(bytes.size() / LumpName::kBytes);
  for (size_t i = 0; i < names.size(); ++i) {
    names[i] = LumpName::from(std::span(bytes).subspan(i * LumpName::kBytes).first<LumpName::kBytes>());
  }
  return names;
}

// The patch lumps the game takes, the last ones read kept at hand: one
// after another in one buffer, from its start again when the next does not
// fit, so that the memory they take is that buffer's, written over again
// and again. A lump larger than the buffer is read into one of its own.
class GameLumps {
 public:
  // bases: each WAD's first lump number in the game's directory, of
  // lump_total lumps.
  GameLumps(std::span<WadReader* const> wads, const std::vector<size_t>& bases, size_t lump_total,
            CheckWork& work)
      : wads_(wads), bases_(bases), work_(work), read_(lump_total, false) {}

  // What one call gives stays valid until the next.
  std::span<const uint8_t> bytes(const Located& lump) {
    const size_t number = bases_[lump.file] + lump.index;
    for (size_t k = 0; k < kept_.size(); ++k) {
      if (kept_[k].number != number) continue;
      if (!work_.spend((k + 1) * kKeptLookupUnit)) return {};
      return {kept_[k].bytes, kept_[k].size};
    }
    const int64_t wanted = std::clamp<int64_t>(lump.entry.size, 0, kMaxLumpBytes);
    // A lump read again costs less than its first read: the system has it.
    const uint64_t units = read_[number] ? kReadAgainByteUnits : kReadByteUnits;
    read_[number] = true;
    if (!work_.spend(2 * kept_.size() * kKeptLookupUnit + static_cast<uint64_t>(wanted) * units)) return {};
    WadReader& wad = *wads_[lump.file];
    const int64_t in_file =
        lump.entry.offset < 0 ? 0 : std::clamp<int64_t>(wad.file_size() - lump.entry.offset, 0, wanted);
    const auto size = static_cast<size_t>(in_file);
    std::span<uint8_t> into = place(number, size);
    if (size == 0) return into;
    // What a failed read leaves is zeros.
    const ReadOutcome read = wad.read(lump.entry.offset, into);
    std::fill(into.begin() + static_cast<std::ptrdiff_t>(std::min(read.count, size)), into.end(), uint8_t{0});
    return into;
  }
  int64_t number(const Located& lump) const { return static_cast<int64_t>(bases_[lump.file] + lump.index); }

 private:
  struct Kept {
    size_t number = 0;  // in the game's directory
    uint8_t* bytes = nullptr;
    size_t size = 0;
  };

  // Room for lump number's size bytes, where no kept lump stays.
  std::span<uint8_t> place(size_t number, size_t size) {
    if (size > kKeptBytes) {
      std::erase_if(kept_, [&](const Kept& kept) { return kept.bytes == large_.data(); });
      if (size > large_.size()) large_.resize(size);
      kept_.push_back({number, large_.data(), size});
      return {large_.data(), size};
    }
    ring_.resize(kKeptBytes);
    if (end_ + size > kKeptBytes) end_ = 0;
    uint8_t* const from = ring_.data() + end_;
    uint8_t* const to = from + size;
    std::erase_if(kept_, [&](const Kept& kept) {
      return kept.bytes != large_.data() && kept.bytes < to && from < kept.bytes + kept.size;
    });
    if (kept_.size() >= kKeptLumps) kept_.erase(kept_.begin());
    kept_.push_back({number, from, size});
    end_ += size;
    return {from, size};
  }

  std::span<WadReader* const> wads_;
  const std::vector<size_t>& bases_;
  CheckWork& work_;
  std::vector<uint8_t> ring_;
  size_t end_ = 0;              // where the ring's next lump goes
  std::vector<uint8_t> large_;  // the last lump larger than the ring
  std::vector<Kept> kept_;      // oldest first
  std::vector<bool> read_;      // by number: every lump read so far
};

// The lumps of one definition's patches, asked for one at a time.
class DefinitionLumps : public PatchLumps {
 public:
  // lump_of: the lump the game takes for each PNAMES number, or null.
  DefinitionLumps(const TextureDefinition& definition, const std::vector<LumpName>& names,
                  const std::vector<const std::optional<Located>*>& lump_of, GameLumps& lumps)
      : definition_(definition), names_(names), lump_of_(lump_of), lumps_(lumps) {}

  const PatchLump& lump(size_t patch) override {
    current_ = {};
    const int number = static_cast<int16_t>(definition_.patches[patch].patch);
    if (number < 0 || static_cast<size_t>(number) >= names_.size()) {
      current_.state = PatchLump::State::bad_index;
      return current_;
    }
    current_.name = names_[static_cast<size_t>(number)];
    const std::optional<Located>* found = lump_of_[static_cast<size_t>(number)];
    if (found == nullptr || !*found) return current_;
    const Located& located = **found;
    current_.state = PatchLump::State::found;
    current_.bytes = lumps_.bytes(located);
    current_.number = lumps_.number(located);
    current_.file = located.file;
    current_.offset = located.entry.offset;
    current_.size = located.entry.size;
    return current_;
  }

 private:
  const TextureDefinition& definition_;
  const std::vector<LumpName>& names_;
  const std::vector<const std::optional<Located>*>& lump_of_;
  GameLumps& lumps_;
  PatchLump current_;
};

// The bytes of a texture lump, read whole when it is small, and the
// definitions in it.
class TextureLumpBytes {
 public:
  TextureLumpBytes(WadReader& wad, const DirectoryEntry& lump, CheckWork& work) : wad_(wad), lump_(lump) {
    if (lump.offset >= 0 && lump.size >= 0 && lump.size <= kWholeTextureLump &&
        work.spend(static_cast<uint64_t>(lump.size) * kReadByteUnits)) {
      wad.read_up_to(lump.offset, lump.size, whole_);
      held_ = true;
    }
  }
  // count bytes from file position pos, as many as the file holds.
  std::span<const uint8_t> at(int64_t pos, int64_t count, CheckWork& work) {
    const int64_t from = pos - lump_.offset;
    if (held_ && from >= 0 && from + count <= static_cast<int64_t>(whole_.size())) {
      return std::span<const uint8_t>(whole_).subspan(static_cast<size_t>(from), static_cast<size_t>(count));
    }
    if (pos < 0 || !work.spend(static_cast<uint64_t>(count) * kReadByteUnits)) return {};
    wad_.read_up_to(pos, count, read_);
    return read_;
  }

 private:
  WadReader& wad_;
  DirectoryEntry lump_;
  bool held_ = false;
  std::vector<uint8_t> whole_;
  std::vector<uint8_t> read_;
};

}  // namespace

uint64_t check_work(int64_t wad_bytes) {
  const uint64_t bytes = wad_bytes > 0 ? static_cast<uint64_t>(wad_bytes) : 0;
  return std::max(uint64_t{1} << 26, 16 * bytes);
}

const CheckedTexture* GameChecks::find(int32_t definition_at, size_t occurrence) const {
  auto it = records_of_.find(definition_at);
  if (it == records_of_.end()) return nullptr;
  const Records& records = it->second;
  // The textures checked of each table are the first entries of its
  // table: the first checked_texture2 of TEXTURE2's records of this
  // offset, and the first of TEXTURE1's after all of TEXTURE2's.
  size_t checked = 0;
  if (occurrence < records.texture2) {
    if (occurrence >= records.checked_texture2) return nullptr;
    checked = occurrence;
  } else {
    checked = records.checked_texture2 + (occurrence - records.texture2);
    if (checked >= records.checked) return nullptr;
  }
  return &textures[by_definition_[records.first + checked]];
}

size_t GameChecks::stopping() const {
  return static_cast<size_t>(
      std::count_if(textures.begin(), textures.end(), [](const CheckedTexture& texture) {
        return std::any_of(texture.checks.kinds.begin(), texture.checks.kinds.end(),
                           [](const KindFound& found) { return stops_game(found.kind); });
      }));
}

std::optional<GamePatchLump> GameChecks::differing_lump(uint16_t patch) const {
  auto it = std::lower_bound(differing_.begin(), differing_.end(), patch,
                             [](const auto& entry, uint16_t number) { return entry.first < number; });
  if (it == differing_.end() || it->first != patch) return std::nullopt;
  return it->second;
}

std::optional<GamePatchLump> GameChecks::game_lump(uint16_t patch) const {
  return patch < game_lumps_.size() ? game_lumps_[patch] : std::nullopt;
}

std::optional<LumpName> GameChecks::missing_patch(uint16_t patch) const {
  if (patch >= game_lumps_.size() || game_lumps_[patch]) return std::nullopt;
  return patch_names_[patch];
}

GameChecks check_game(std::span<WadReader* const> wads, uint64_t units, const std::function<void()>& poll) {
  return check_game(wads, wads.empty() ? 0 : wads.size() - 1, units, poll);
}

GameChecks check_game(std::span<WadReader* const> wads, size_t wad_file, uint64_t units,
                      const std::function<void()>& poll) {
  GameChecks result;
  CheckWork work(units, poll);
  if (wad_file >= wads.size()) return result;
  result.wad_file_ = wad_file;

  // The lumps the game takes by name, the last of each; of the WAD's, the
  // first P_START and PNAMES, which the index takes.
  constexpr LumpName kTexture1Stored = LumpName::of("TEXTURE1");
  constexpr LumpName kTexture2Stored = LumpName::of("TEXTURE2");
  constexpr LumpName kPatchNamesStored = LumpName::of("PNAMES");
  std::optional<Located> texture1, texture2, pnames, index_pnames;
  std::optional<size_t> patch_start;
  std::vector<size_t> bases;
  size_t base = 0;
  for (size_t f = 0; f < wads.size(); ++f) {
    bases.push_back(base);
    size_t entries = 0;
    wads[f]->scan(0, [&](size_t index, const DirectoryEntry& entry) {
      entries = index + 1;
      const LumpName name = as_stored(entry.name);
      if (name == kTexture1Stored) texture1 = Located{f, index, entry};
      if (name == kTexture2Stored) texture2 = Located{f, index, entry};
      if (name == kPatchNamesStored) pnames = Located{f, index, entry};
      if (f == wad_file && !index_pnames && entry.name == kPatchNames)
        index_pnames = Located{f, index, entry};
      if (f == wad_file && !patch_start && entry.name == kPatchStart) patch_start = index;
      return work.spend(1);
    });
    base += entries;
  }
  if (work.exhausted()) {
    result.complete = false;
    result.out_of_work = true;
    return result;
  }
  result.has_texture1 = texture1.has_value();
  result.has_pnames = pnames.has_value();
  if (!texture1 || !pnames) return result;

  // The patch names, the game's and the index's, and the lump of each.
  const std::vector<LumpName> names = read_names(*wads[pnames->file], pnames->entry, false, work);
  std::vector<LumpName> index_names;
  if (index_pnames) index_names = read_names(*wads[wad_file], index_pnames->entry, true, work);
  for (LumpName& name : index_names) name = upper_case(name);
  std::vector<LumpName> searched_names(names.size());
  std::transform(names.begin(), names.end(), searched_names.begin(), searched);
  NameTable<std::optional<Located>> game_lumps(searched_names);
  NameTable<std::optional<DirectoryEntry>> index_lumps(index_names);
  for (size_t f = 0; f < wads.size(); ++f) {
    wads[f]->scan(0, [&](size_t index, const DirectoryEntry& entry) {
      if (std::optional<Located>* found = game_lumps.of(as_stored(entry.name)))
        *found = Located{f, index, entry};
      if (f == wad_file && patch_start && index > *patch_start) {
        std::optional<DirectoryEntry>* first = index_lumps.of(entry.name);
        if (first != nullptr && !*first) *first = entry;
      }
      return work.spend(1);
    });
  }

  if (work.exhausted()) {
    result.complete = false;
    result.out_of_work = true;
    return result;
  }
  // The lump the game takes for each PNAMES number. A number of 32,768 or
  // more is negative to the game: outside PNAMES.
  std::vector<const std::optional<Located>*> lump_of(std::min(names.size(), size_t{32768}));
  for (size_t number = 0; number < lump_of.size(); ++number)
    lump_of[number] = game_lumps.of(searched(names[number]));
  result.patch_lumps_known_ = true;
  result.patch_names_.assign(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(lump_of.size()));
  result.game_lumps_.resize(lump_of.size());
  for (size_t number = 0; number < lump_of.size(); ++number) {
    if (lump_of[number] != nullptr && *lump_of[number]) {
      const Located& game = **lump_of[number];
      result.game_lumps_[number] = GamePatchLump{game.file, game.entry.offset, game.entry.size};
    }
  }
  // The patch numbers for which the game takes another lump (the last of
  // its name in the game's directory) than the index records (the first of
  // its name after the WAD's P_START).
  const size_t numbered = std::min(lump_of.size(), index_names.size());
  for (size_t number = 0; number < numbered; ++number) {
    const std::optional<DirectoryEntry>* recorded = index_lumps.of(index_names[number]);
    const std::optional<Located>* taken = lump_of[number];
    if (recorded == nullptr || !*recorded || taken == nullptr || !*taken) continue;
    const Located& game = **taken;
    if (game.file != wad_file || game.entry.offset != (*recorded)->offset ||
        game.entry.size != (*recorded)->size) {
      result.differing_.emplace_back(static_cast<uint16_t>(number),
                                     GamePatchLump{game.file, game.entry.offset, game.entry.size});
    }
  }
  GameLumps lumps(wads, bases, base, work);
  std::unordered_set<uint64_t> seen_names;
  std::vector<uint8_t> table;
  // The textures the game loads, TEXTURE2's as well as TEXTURE1's, counted
  // before either is checked: the work may not reach TEXTURE2.
  std::array<size_t, 2> counts{};
  for (TextureLump which : {TextureLump::texture1, TextureLump::texture2}) {
    const std::optional<Located>& texture_lump = which == TextureLump::texture1 ? texture1 : texture2;
    if (!texture_lump || texture_lump->entry.offset < 0 || !work.spend(4 * kReadByteUnits)) continue;
    std::array<uint8_t, 4> count_bytes{};
    if (wads[texture_lump->file]->read(texture_lump->entry.offset, count_bytes).count < 4) continue;
    const int32_t count = load_le32(count_bytes);
    counts[which == TextureLump::texture1 ? 0 : 1] = count > 0 ? static_cast<size_t>(count) : 0;
  }
  result.texture_count = counts[0] + counts[1];
  // What an entry whose definition another entry of the lump named before
  // takes from that one's checks: the definition is read and checked once.
  struct Definition {
    bool readable = false;
    LumpName name;
    int16_t width = 0;
    int16_t height = 0;
    TextureChecks checks;  // of the definition alone
    bool patch_differs = false;
  };
  std::unordered_map<int32_t, Definition> definitions;
  for (TextureLump which : {TextureLump::texture1, TextureLump::texture2}) {
    const std::optional<Located>& texture_lump = which == TextureLump::texture1 ? texture1 : texture2;
    const size_t textures = counts[which == TextureLump::texture1 ? 0 : 1];
    if (!texture_lump || textures == 0 || !result.complete) continue;
    WadReader& wad = *wads[texture_lump->file];
    const DirectoryEntry& entry = texture_lump->entry;
    TextureLumpBytes lump_bytes(wad, entry, work);
    if (work.exhausted()) {
      result.complete = false;
      result.out_of_work = true;
      break;
    }
    definitions.clear();
    for (size_t first = 0; first < textures && result.complete; first += kTableBatch) {
      const size_t batch = std::min(kTableBatch, textures - first);
      const int64_t table_at = int64_t{entry.offset} + 4 + 4 * static_cast<int64_t>(first);
      std::span<const uint8_t> read = lump_bytes.at(table_at, 4 * static_cast<int64_t>(batch), work);
      table.assign(read.begin(), read.end());
      if (table.size() < 4 * batch) result.complete = false;  // the file ends inside the table
      for (size_t k = 0; k < table.size() / 4; ++k) {
        work.look();
        if (!work.spend(kTextureUnits)) {
          result.complete = false;
          result.out_of_work = true;
          break;
        }
        CheckedTexture texture;
        texture.lump = which;
        texture.number = result.textures.size();
        texture.number_in_lump = first + k;
        texture.file = texture_lump->file;
        texture.lump_size = entry.size;
        texture.table_offset = load_le32(std::span(table).subspan(4 * k).first<4>());
        texture.definition_at = static_cast<int32_t>(static_cast<uint32_t>(texture.table_offset) +
                                                     static_cast<uint32_t>(entry.offset));
        auto [known, is_new] = definitions.try_emplace(texture.definition_at);
        Definition& shared = known->second;
        if (is_new) {
          std::span<const uint8_t> fixed =
              lump_bytes.at(texture.definition_at, TextureDefinition::kFixedBytes, work);
          if (fixed.size() == TextureDefinition::kFixedBytes) {
            shared.readable = true;
            TextureDefinition definition =
                TextureDefinition::decode_fixed(fixed.first<TextureDefinition::kFixedBytes>());
            std::span<const uint8_t> whole = lump_bytes.at(
                texture.definition_at,
                static_cast<int64_t>(TextureDefinition::patch_at(definition.patches_wanted())), work);
            if (whole.size() >= TextureDefinition::kFixedBytes) definition = TextureDefinition::decode(whole);
            shared.name = definition.name;
            shared.width = definition.width;
            shared.height = definition.height;
            DefinitionLumps patch_lumps(definition, names, lump_of, lumps);
            shared.checks = check_texture(definition, patch_lumps, work);
            shared.patch_differs = std::any_of(
                definition.patches.begin(), definition.patches.end(),
                [&](const TexturePatch& patch) { return result.differing_lump(patch.patch).has_value(); });
          }
        } else {
          // The copy costs what it holds.
          size_t ranges = 0;
          for (const KindFound& found : shared.checks.kinds) ranges += found.columns.size();
          work.spend(shared.checks.missing_patches.size() + shared.checks.bad_patch_numbers.size() + ranges);
        }
        // A texture whose work ran out is not checked whole: left out.
        if (work.exhausted()) {
          result.complete = false;
          result.out_of_work = true;
          break;
        }
        texture.readable = shared.readable;
        texture.name = shared.name;
        texture.width = shared.width;
        texture.height = shared.height;
        texture.checks = shared.checks;
        if (texture.table_offset > entry.size) texture.checks.add(CheckKind::bad_directory);
        if (texture.readable) {
          if (!seen_names.insert(searched(texture.name).key()).second)
            texture.checks.add(CheckKind::shadowed);
        }
        if (which == TextureLump::texture1 && texture.number_in_lump == 0) {
          texture.checks.add(CheckKind::never_drawn);
        }
        if (shared.patch_differs) texture.checks.add(CheckKind::patch_differs);
        result.textures.push_back(std::move(texture));
      }
    }
  }
  if (result.textures.size() < result.texture_count) result.complete = false;

  // The WAD's textures by definition offset, those of one offset in the
  // order of WALLLIST.DAT's records: TEXTURE2's, then TEXTURE1's, each in
  // table order.
  for (size_t i = 0; i < result.textures.size(); ++i) {
    if (result.textures[i].file == wad_file) result.by_definition_.push_back(i);
  }
  std::sort(result.by_definition_.begin(), result.by_definition_.end(), [&](size_t a, size_t b) {
    const CheckedTexture& x = result.textures[a];
    const CheckedTexture& y = result.textures[b];
    const int x_rank = x.lump == TextureLump::texture2 ? 0 : 1;
    const int y_rank = y.lump == TextureLump::texture2 ? 0 : 1;
    return std::tie(x.definition_at, x_rank, a) < std::tie(y.definition_at, y_rank, b);
  });
  size_t checked_texture2 = 0;
  for (size_t k = 0; k < result.by_definition_.size(); ++k) {
    const CheckedTexture& texture = result.textures[result.by_definition_[k]];
    GameChecks::Records& records =
        result.records_of_.try_emplace(texture.definition_at, GameChecks::Records{k}).first->second;
    ++records.checked;
    if (texture.lump == TextureLump::texture2) {
      ++records.checked_texture2;
      ++records.texture2;
      ++checked_texture2;
    }
  }
  // The entries of the WAD's TEXTURE2 that the checks did not reach are
  // counted all the same, each by its definition's offset, where a texture
  // checked has that offset: their records come before TEXTURE1's. The
  // table is read once more, as the index reads it, in pieces, whatever
  // work is left: its records are in WALLLIST.DAT already.
  if (texture2 && texture2->file == wad_file && checked_texture2 < counts[1] && !result.records_of_.empty()) {
    for (auto& [at, records] : result.records_of_) records.texture2 = 0;
    WadReader& wad = *wads[wad_file];
    const DirectoryEntry& entry = texture2->entry;
    for (size_t first = 0; first < counts[1]; first += kTableBatch) {
      if (poll) poll();
      const size_t batch = std::min(kTableBatch, counts[1] - first);
      const ReadOutcome read = wad.read_up_to(int64_t{entry.offset} + 4 + 4 * static_cast<int64_t>(first),
                                              4 * static_cast<int64_t>(batch), table);
      if (read.failed()) {
        // How many records of TEXTURE2 come first is not known: a record
        // of TEXTURE1 finds none.
        for (auto& [at, records] : result.records_of_) records.texture2 = std::numeric_limits<size_t>::max();
        break;
      }
      for (size_t k = 0; k < table.size() / 4; ++k) {
        const int32_t table_offset = load_le32(std::span(table).subspan(4 * k).first<4>());
        const auto definition_at =
            static_cast<int32_t>(static_cast<uint32_t>(table_offset) + static_cast<uint32_t>(entry.offset));
        if (auto it = result.records_of_.find(definition_at); it != result.records_of_.end())
          ++it->second.texture2;
      }
      if (table.size() < 4 * batch) break;  // the file ends inside the table
    }
  }
  return result;
}

}  // namespace keldrave
