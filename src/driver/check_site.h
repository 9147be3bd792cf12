// The places where the program looks at the I/O status. A runtime-error
// report names its place as two groups of four hexadecimal digits: the high
// half of the value (the part of the program) and the low half (the place
// within it). Every value here is different, so a report always tells where
// the run stopped.
#pragma once

#include <array>
#include <cstdint>

namespace keldrave {

enum class Site : uint32_t {
  // The run itself.
  kUsageLine1 = 0x0001'0010,
  kUsageLine2 = 0x0001'0020,
  kUsageLine3 = 0x0001'0030,
  kUsageLine4 = 0x0001'0040,
  kUsageLine5 = 0x0001'0050,
  kCloseWad = 0x0001'0060,
  kClosePatchIndex = 0x0001'0070,
  kHelp = 0x0001'0080,
  kVersion = 0x0001'0090,
  // The WAD header.
  kSeekDirectory = 0x0002'0010,
  // The two texture lists.
  kCreateTexture1 = 0x0003'0010,
  kFoundTexture1 = 0x0003'0020,
  kCloseTexture1 = 0x0003'0030,
  kRewindForTexture2 = 0x0003'0040,
  kCreateTexture2 = 0x0003'0050,
  kFoundTexture2 = 0x0003'0060,
  kCloseTexture2 = 0x0003'0070,
  kNotFoundTexture2 = 0x0003'0080,
  kEmptyLineTexture2 = 0x0003'0090,
  // The sorted wall list.
  kSortingLine = 0x0004'0010,
  kOpenList1 = 0x0004'0020,
  kOpenList2 = 0x0004'0030,
  kCreateWallList = 0x0004'0040,
  kProgress = 0x0004'0050,
  kWallRecord = 0x0004'0060,
  kProgressEnd = 0x0004'0070,
  kCloseWallList = 0x0004'0080,
  kWallListDone = 0x0004'0090,
  kDeleteList1 = 0x0004'00A0,
  kDeleteList2 = 0x0004'00B0,
  // The patch index.
  kCreatePatchIndex = 0x0005'0010,
  kRewindForPatches = 0x0005'0020,
  kFoundPatchNames = 0x0005'0030,
  kSeekPatchNames = 0x0005'0040,
  kReadCountLow = 0x0005'0050,
  kReadCountHigh = 0x0005'0060,
  kReadingPatches = 0x0005'0070,
  kReadNames = 0x0005'0080,
  kPatchOffset = 0x0005'0090,
  kPatchSize = 0x0005'00A0,
  kPatchDot = 0x0005'00B0,
  kPatchesEnd = 0x0005'00C0,
  kPatchIndexDone = 0x0005'00D0,
};

inline constexpr std::array kAllSites = {
    Site::kUsageLine1,       Site::kUsageLine2,       Site::kUsageLine3,
    Site::kUsageLine4,       Site::kUsageLine5,       Site::kCloseWad,
    Site::kClosePatchIndex,  Site::kHelp,             Site::kVersion,
    Site::kSeekDirectory,    Site::kCreateTexture1,   Site::kFoundTexture1,
    Site::kCloseTexture1,    Site::kRewindForTexture2, Site::kCreateTexture2,
    Site::kFoundTexture2,    Site::kCloseTexture2,    Site::kNotFoundTexture2,
    Site::kEmptyLineTexture2, Site::kSortingLine,     Site::kOpenList1,
    Site::kOpenList2,        Site::kCreateWallList,   Site::kProgress,
    Site::kWallRecord,       Site::kProgressEnd,      Site::kCloseWallList,
    Site::kWallListDone,     Site::kDeleteList1,      Site::kDeleteList2,
    Site::kCreatePatchIndex, Site::kRewindForPatches, Site::kFoundPatchNames,
    Site::kSeekPatchNames,   Site::kReadCountLow,     Site::kReadCountHigh,
    Site::kReadingPatches,   Site::kReadNames,        Site::kPatchOffset,
    Site::kPatchSize,        Site::kPatchDot,         Site::kPatchesEnd,
    Site::kPatchIndexDone,
};

constexpr bool all_sites_differ() {
  for (size_t i = 0; i < kAllSites.size(); ++i) {
    for (size_t j = i + 1; j < kAllSites.size(); ++j) {
      if (kAllSites[i] == kAllSites[j]) return false;
    }
  }
  return true;
}
static_assert(all_sites_differ(), "two check sites would print the same place");

}  // namespace keldrave
