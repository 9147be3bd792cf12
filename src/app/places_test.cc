#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "app/run.h"

namespace keldrave {
namespace {

// A runtime-error report names its place as PPPP:SSSS, and users and tests
// rely on those digits: moving, adding or renumbering a place must show in
// review as a change of places.txt, kept beside this test.
TEST(Places, EveryPlaceKeepsTheDigitsOfTheKeptList) {
  std::string listed;
  std::set<std::pair<uint16_t, uint16_t>> seen;
  for (const NamedPlace& named : all_places()) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04X:%04X", named.place.part, named.place.spot);
    listed += std::string(digits) + " " + named.name + "\n";
    EXPECT_TRUE(seen.insert({named.place.part, named.place.spot}).second) << digits << " twice";
  }
  std::ifstream kept(KELDRAVE_SOURCE_DIR "/src/app/places.txt", std::ios::binary);
  ASSERT_TRUE(kept) << "src/app/places.txt is missing";
  std::stringstream text;
  text << kept.rdbuf();
  EXPECT_EQ(listed, text.str()) << "the places changed; if that is meant, places.txt takes the new list";
}

}  // namespace
}  // namespace keldrave
