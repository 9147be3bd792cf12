// The page's side of the IWAD (wad/iwad.h): where a patch that PATCINDX.DAT
// records as 0, 0 (no lump in the WAD) is drawn from, as the game finds it,
// the colours of a WAD without PLAYPAL, and the words that name the IWAD on
// the page. Its reads go through a reader of their own, whose failures are
// runtime errors at the page's next check, as the WAD's are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "picture/palette.h"
#include "io/runtime.h"
#include "patches/patch_record.h"
#include "wad/iwad.h"
#include "wad/wad_reader.h"

namespace keldrave {

class IwadPatches {
 public:
  IwadPatches(Runtime& runtime, Iwad& iwad);

  // The last lump of the patch's name in the IWAD; none when it has none.
  std::optional<PatchRecord> lump(uint16_t patch) const;
  WadReader& reader() { return reader_; }
  // A patch drawn from the IWAD, as the page names it: "W13_1
  // (freedoom2.wad)", the IWAD by its file name; its folder is in the head.
  std::string named(const std::string& name) const { return name + " (" + file_name_ + ")"; }
  // What the head says of the IWAD, one sentence.
  const std::string& head() const { return head_; }
  // The first palette of the IWAD's last PLAYPAL, for a WAD without one,
  // and the sentence that says where the colours come from; none when the
  // IWAD has none whole in the file either, and the sentence says so.
  std::optional<Palette> palette(std::string& colours, const std::string& grey);

 private:
  Iwad& iwad_;
  WadReader reader_;
  std::string file_name_;
  std::string head_;
};

}  // namespace keldrave
