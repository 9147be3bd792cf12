// Broken WADs, region by region: every one ends in a defined outcome and
// leaves the files it says. The end-to-end tests run the same table through
// the built program.
#include <gtest/gtest.h>

#include "app/run.h"
#include "testing/bad_wads.h"
#include "testing/run_in_memory.h"
#include "wad/wad_reader.h"

namespace keldrave {
namespace {

TEST(BadInput, EveryBrokenWadEndsInADefinedOutcome) {
  for (const BadWad& c : bad_wads()) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", c.wad);
    fs.put("WALLLIST.DAT", kOldWallList);
    RunOutcome outcome = run_in_memory(fs);
    EXPECT_EQ(outcome.status, c.status) << lines(outcome.out);
    if (c.status == kReadErrorStatus) {
      EXPECT_TRUE(outcome.out.ends_with("Error reading DOOM.WAD\r\n"));
    }
    EXPECT_EQ(fs.contents("DOOM.WAD"), c.wad);
    EXPECT_EQ(fs.names(), files_left(c.stops_in));
    bool kept = c.stops_in == StopsIn::texture_lists || c.stops_in == StopsIn::texture2;
    EXPECT_EQ(fs.contents("WALLLIST.DAT") == kOldWallList, kept);
    if (c.status == 0) {
      EXPECT_EQ(fs.contents("WALLLIST.DAT").size() % 16, 0u);
      EXPECT_EQ(fs.contents("PATCINDX.DAT").size() % 8, 0u);
    }
  }
}

}  // namespace
}  // namespace keldrave
