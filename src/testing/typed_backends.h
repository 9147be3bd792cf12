// What a typed test over both backends (testing/backends.h) needs: the list
// of them, their names in the tests' names, and a fixture of whole runs on
// the backend's file system.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run.h"
#include "testing/backends.h"
#include "testing/memory_console.h"
#include "testing/run_in_memory.h"

namespace keldrave {

using Backends = ::testing::Types<MemoryBackend, OsBackend>;

struct BackendNames {
  template <typename Backend>
  static std::string GetName(int) {
    return Backend::kName;
  }
};

template <typename Backend>
class BackendRuns : public ::testing::Test {
 protected:
  Backend backend;
  RunOutcome run(const std::vector<std::string>& args) {
    MemoryConsole console;
    const int status = keldrave::run(args, backend.fs(), console);
    return {status, console.out, console.err};
  }
};

}  // namespace keldrave
