#include "fs/win32_console.h"

#include <gtest/gtest.h>

namespace keldrave {
namespace {

TEST(Win32Console, WaitsBeforeClosingOnlyInAWindowOfItsOwn) {
  struct Case {
    const char* what;
    unsigned processes;
    bool in, out, err;
    bool waits;
  } cases[] = {
      {"double-clicked: the window is its alone", 1, true, true, true, true},
      {"from a command prompt, which shares the window", 2, true, true, true, false},
      {"output redirected", 1, true, false, true, false},
      {"error redirected", 1, true, true, false, false},
      {"input redirected, as in a script", 1, false, true, true, false},
      {"no console at all", 0, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(waits_before_closing(c.processes, c.in, c.out, c.err), c.waits);
  }
}

}  // namespace
}  // namespace keldrave
