// The page's side of the other files of the loaded set (wad/loaded_set.h),
// the IWAD's say: where a patch that PATCINDX.DAT records as 0, 0 (no lump
// in the WAD) is drawn from, as the game finds it, the colours of a WAD
// without PLAYPAL, and the words that name the IWAD on the page. Its reads
// go through the set's readers, whose failures are runtime errors at the
// page's next check, as the WAD's are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "io/runtime.h"
#include "patches/patch_record.h"
#include "picture/palette.h"
#include "wad/loaded_set.h"
#include "wad/wad_reader.h"

namespace keldrave {

class IwadPatches {
 public:
  explicit IwadPatches(LoadedSet& set);

  // The last lump of the patch's name in the other files; none when they
  // have none.
  std::optional<PatchRecord> lump(uint16_t patch) const;
  // The reader of the file that holds that lump.
  WadReader& reader(uint16_t patch) { return set_.reader(set_.patches.at(patch)->file); }
  // A patch drawn from another file, as the page names it: "W13_1
  // (freedoom2.wad)", the file by its name; its folder is in the head.
  std::string named(uint16_t patch, const std::string& name) const;
  // What the head says of the IWAD, one sentence.
  const std::string& head() const { return head_; }
  // The first palette of the set's last PLAYPAL, for a WAD without one, and
  // the sentence that says where the colours come from; none when no other
  // file has one whole in the file either, and the sentence says so.
  std::optional<Palette> palette(std::string& colours, const std::string& grey);

 private:
  LoadedSet& set_;
  std::string head_;
};

}  // namespace keldrave
