// The program under test as a process: started in a folder with its
// standard output and error on pipes, under limits and with standard
// descriptors as a test sets them, and waited for.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testing/program_under_test.h"

namespace keldrave::e2e {

struct Result {
  int status;  // the exit status, or 1000 + signal
  std::string out;
  std::string err;
};

// How keldrave starts, set in the child before it does.
struct Launch {
  rlim_t memory_bytes = RLIM_INFINITY;  // address space
  rlim_t cpu_seconds = RLIM_INFINITY;
  rlim_t file_bytes = RLIM_INFINITY;       // the largest file it may write
  bool unprivileged = false;               // as the user nobody, when the tests run as root
  const char* program = kProgram.c_str();  // which copy of keldrave
  const char* stdout_file = nullptr;       // standard output to this file, not the pipe
  int stdout_flags = O_WRONLY;             // opened so: 1<> is O_RDWR, >> O_WRONLY | O_APPEND
  const char* stderr_file = nullptr;       // standard error to this file, opened O_WRONLY | O_APPEND
  bool stdout_closed = false;              // standard output a pipe whose reader has gone
  bool stdout_nonblocking = false;         // standard output's pipe non-blocking, as some parents hand it
  std::array<bool, 3> closed = {};         // which of descriptors 0, 1 and 2 are closed when it starts
};

inline constexpr uid_t kNobody = 65534;

// What a run may take at most: far more than any run needs, far less than a
// guard that fails on a hostile header would take. The sanitizers, Wine and
// qemu reserve more address space than that, so they run without the limit.
inline const Launch kLimited = {.memory_bytes = kLauncher.empty() && !kSanitized ? 256u << 20 : RLIM_INFINITY,
                                .cpu_seconds = 20};

// Starts keldrave in dir with its standard output and error on pipes.
pid_t start(const std::filesystem::path& dir, const std::vector<std::string>& args, int out[2], int err[2],
            int pipe_size = 0, const Launch& launch = {});

// Runs keldrave in dir to its end, with its standard output and error on
// pipes that are read as it writes them.
Result run_keldrave(const std::filesystem::path& dir, const std::vector<std::string>& args = {},
                    const Launch& launch = {});

// All that is left to read on fd, up to its end.
std::string read_all(int fd);

// The exit status, or 1000 + the signal that ended the process.
int wait_status(pid_t pid);

// Waits until the pipe whose read end this is holds all it can: the program
// writing it is then blocked in a write. Gives whether it does.
bool wait_until_full(int read_end);

// The exit status, as wait_status() gives it, once the process has ended;
// none when it is still there after this long, and then it is killed.
std::optional<int> status_within(pid_t pid, std::chrono::seconds time);

}  // namespace keldrave::e2e
