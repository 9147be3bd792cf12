// Every wall texture as the game loads it: TEXTURE1's, then TEXTURE2's, each
// in its table's order, over the game's directory, the entries of each WAD
// it loads in turn (the IWAD's, then the WAD's). The game takes each lump by
// its name from that directory, the last of the name: TEXTURE1, TEXTURE2,
// PNAMES, and each patch (its PNAMES name in upper case, compared with the
// names as stored, each up to its first NUL byte).
//
// Besides the kinds of each texture alone (checks/texture_checks.h), the
// whole game decides bad-directory (an offset of the texture lump's table
// past the lump's length), shadowed (an earlier texture of the same name,
// compared case-blind: the game takes the first), never-drawn (the first
// texture of TEXTURE1, whose number means "no texture") and patch-differs
// (PATCINDX.DAT records a patch's lump, the first of its name after the WAD's
// P_START, and the game takes another).
//
// The WADs are read through their readers, in pieces of bounded size, and the
// work is bounded: once it is used up, the textures after are not checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "checks/texture_checks.h"
#include "textures/texture_list.h"
#include "wad/wad_reader.h"

namespace keldrave {

struct CheckedTexture {
  TextureLump lump = TextureLump::texture1;
  size_t number = 0;          // the game's number of it, from 0
  size_t number_in_lump = 0;  // its entry of the lump's table, from 0
  size_t file = 0;            // the WAD of the game's directory whose lump holds it
  int32_t table_offset = 0;   // the entry of the table: the definition's offset in the lump
  int32_t lump_size = 0;      // the texture lump's
  int32_t definition_at = 0;  // where its definition lies in its file, as WALLLIST.DAT gives it
  bool readable = false;      // the file holds its definition's fixed part
  LumpName name;              // the definition's, when readable
  int16_t width = 0;          // the definition's, when readable
  int16_t height = 0;
  TextureChecks checks;
};

// The lump the game draws a patch from where PATCINDX.DAT records another.
struct GamePatchLump {
  size_t file = 0;  // the WAD of the game's directory that holds it
  int32_t offset = 0;
  int32_t size = 0;
  friend bool operator==(const GamePatchLump&, const GamePatchLump&) = default;
};

struct GameChecks {
  std::vector<CheckedTexture> textures;  // in the order the game loads them
  size_t texture_count = 0;              // of the tables: the textures the game loads
  bool complete = true;                  // false: the checks ended before the last texture
  bool out_of_work = false;              // they ended because their work ran out
  bool has_texture1 = false;             // the game's directory has the lumps it needs
  bool has_pnames = false;

  // The texture of the occurrence-th record (from 0) of WALLLIST.DAT that
  // gives this definition offset, where the lists were made from these
  // texture lumps (WALLLIST.DAT gives, of records of one name, TEXTURE2's
  // first, then TEXTURE1's, each in table order); none when the checks
  // have none such. Every entry of the tables counts, checked or not, so a
  // record whose entry the checks did not reach finds none, not another
  // entry's texture of the same definition. The lists are the WAD's: a
  // texture of the IWAD, whose definition offset is one in its own file, is
  // never found.
  const CheckedTexture* find(int32_t definition_at, size_t occurrence) const;
  // How many textures checked have a kind that stops the game.
  size_t stopping() const;
  // The lump the game draws for a definition's patch of this number, where
  // it is not the one PATCINDX.DAT records for it (the texture has
  // patch-differs); none where it is, or where either has none.
  std::optional<GamePatchLump> differing_lump(uint16_t patch) const;
  // Whether the checks looked the patches' lumps up in the game's directory
  // (it has TEXTURE1 and PNAMES, and their work reached so far): until
  // then, game_lump() and missing_patch() know nothing.
  bool patch_lumps_known() const { return patch_lumps_known_; }
  // The lump the game takes for a definition's patch of this number; none
  // when the game finds no lump of its name, or the number is outside
  // PNAMES as the game reads it.
  std::optional<GamePatchLump> game_lump(uint16_t patch) const;
  // The PNAMES name of a definition's patch of this number when the game
  // finds no lump of that name (the texture has missing-patch); none when
  // it finds one, or the number is outside PNAMES.
  std::optional<LumpName> missing_patch(uint16_t patch) const;
  // The game's PNAMES as it reads them, and by number the lump it takes for
  // each (none where it finds none); empty until patch_lumps_known().
  const std::vector<LumpName>& patch_names() const { return patch_names_; }
  const std::vector<std::optional<GamePatchLump>>& patch_lumps() const { return game_lumps_; }
  // The WAD's place in the game's directory.
  size_t wad_file() const { return wad_file_; }

 private:
  friend GameChecks check_game(std::span<WadReader* const>, size_t, uint64_t, const std::function<void()>&);
  // Indices into textures of the WAD's, by definition_at, then in the order
  // of WALLLIST.DAT's records.
  std::vector<size_t> by_definition_;
  // Of each definition_at of a texture checked, where its textures begin in
  // by_definition_ and how many there are, TEXTURE2's and all; and how many
  // entries of the WAD's TEXTURE2 give it, checked or not: the records of
  // those come first in WALLLIST.DAT.
  struct Records {
    size_t first = 0;
    size_t checked = 0;
    size_t checked_texture2 = 0;
    size_t texture2 = 0;
  };
  std::unordered_map<int32_t, Records> records_of_;
  size_t wad_file_ = 0;  // the WAD's place in the game's directory
  // By patch number, only those whose lumps differ: the game's lump of a
  // patch depends on its number alone, so this holds at most one entry per
  // record of the index, however many textures use them.
  std::vector<std::pair<uint16_t, GamePatchLump>> differing_;
  // By PNAMES number, as the game reads them: the name, and the lump taken.
  bool patch_lumps_known_ = false;
  std::vector<LumpName> patch_names_;
  std::vector<std::optional<GamePatchLump>> game_lumps_;
};

// The checks of WALLLIST.DAT's records, read in its order: each record's
// texture by its definition offset, the records of one offset told apart by
// how many came before.
class ChecksByRecord {
 public:
  explicit ChecksByRecord(const GameChecks& game) : game_(game) {}
  // The next record's texture; none when the checks have none such.
  const CheckedTexture* next(int32_t definition_at) {
    return game_.find(definition_at, seen_[definition_at]++);
  }

 private:
  const GameChecks& game_;
  std::unordered_map<int32_t, size_t> seen_;
};

// What the checks of a game whose WADs are this many bytes in all (the
// IWAD's counted with the WAD's) may cost at most, in the units of
// io/work_limit.h: 16 a byte, and at least 2^26.
uint64_t check_work(int64_t wad_bytes);

// The checks of every texture the game loads from these WADs, the last being
// the WAD whose index the run writes. A failed read delivers nothing (a
// reader made to leave its failures pending leaves them for the next check).
// poll is called before each entry of a table and at least once every
// kLookUnits units of work (inside the checks of one texture too), so that
// a stop asked for is acted on soon.
GameChecks check_game(std::span<WadReader* const> wads, uint64_t work,
                      const std::function<void()>& poll = {});
// The same, the WAD whose index the run writes being wads[wad_file]: the
// files of the set load in the order of the command line, and a later one
// may follow the WAD.
GameChecks check_game(std::span<WadReader* const> wads, size_t wad_file, uint64_t work,
                      const std::function<void()>& poll = {});

}  // namespace keldrave
