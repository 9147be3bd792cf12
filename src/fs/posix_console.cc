#include "fs/posix_console.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "fs/error_code.h"

namespace keldrave {
namespace {

volatile sig_atomic_t keyboard_interrupt = 0;

void on_interrupt(int) { keyboard_interrupt = 1; }

}  // namespace

PosixConsole::PosixConsole() {
  struct stat st {};
  char_device_ = ::fstat(STDOUT_FILENO, &st) == 0 && S_ISCHR(st.st_mode);
}

void PosixConsole::install_signal_handlers() {
  // No SA_RESTART: a write blocked on a full pipe returns EINTR, so that the
  // interrupt is seen even then.
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

Transferred PosixConsole::write_out(std::span<const uint8_t> src) {
  ssize_t put = ::write(STDOUT_FILENO, src.data(), src.size());
  if (put >= 0) return {0, static_cast<size_t>(put)};
  if (errno == ENOSPC) return {0, 0, code_from_errno(ENOSPC)};
  return {code_from_errno(errno), 0};
}

void PosixConsole::warn(std::string_view line) {
  std::string text(line);
  text += '\n';
  size_t done = 0;
  while (done < text.size()) {
    ssize_t put = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    done += static_cast<size_t>(put);
  }
}

bool PosixConsole::interrupted() const { return keyboard_interrupt != 0; }

}  // namespace keldrave
