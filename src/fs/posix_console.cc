#include "fs/posix_console.h"

#include <fcntl.h>
#include <poll.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "fs/error_code.h"

namespace keldrave {
namespace {

volatile sig_atomic_t keyboard_interrupt = 0;
// Set while a write that may wait is under way, or about to begin: Ctrl-C
// then ends it at once, through write_under_way.
volatile sig_atomic_t writing = 0;
sigjmp_buf write_under_way;

void on_interrupt(int) {
  keyboard_interrupt = 1;
  if (writing != 0) {
    writing = 0;
    // What it leaves is a write() or a poll(), which may be left at any
    // point, and the plain code around them in write_watched().
    siglongjmp(write_under_way, 1);  // NOLINT(bugprone-signal-handler,cert-msc50-cpp)
  }
}

bool writable_now(int fd) {
  pollfd ready{fd, POLLOUT, 0};
  // A failure of poll() is left for the write to find.
  return ::poll(&ready, 1, 0) != 0;
}

// write(), ended at once by Ctrl-C while it waits, however shortly before the
// wait the key was pressed: -1 and EINTR then. A Ctrl-C before the call ends
// it only when the descriptor could not take bytes now.
ssize_t write_watched(int fd, const void* data, size_t size) {
  // NOLINTNEXTLINE(cert-err52-cpp): nothing here has a destructor to skip
  if (sigsetjmp(write_under_way, 0) != 0) {
    // Out of the handler, where SIGINT was blocked.
    sigset_t interrupt{};
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
    errno = EINTR;
    return -1;
  }
  writing = 1;
  ssize_t written = -1;
  if (keyboard_interrupt != 0 && !writable_now(fd)) {
    errno = EINTR;
  } else {
    written = ::write(fd, data, size);
  }
  writing = 0;
  return written;
}

// Waits until a non-blocking descriptor takes bytes; gives false when Ctrl-C
// ended the wait. SIGINT is blocked from before the look at the flag until
// ppoll() unblocks it together with the start of the wait: Ctrl-C at any
// moment, even just before the wait, ends it.
bool wait_writable(int fd) {
  sigset_t interrupt{};
  sigset_t before{};
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  sigprocmask(SIG_BLOCK, &interrupt, &before);
  while (keyboard_interrupt == 0) {
    pollfd ready{fd, POLLOUT, 0};
    int n = ::ppoll(&ready, 1, nullptr, &before);
    if (n > 0 || (n < 0 && errno != EINTR)) break;
  }
  bool writable = keyboard_interrupt == 0;
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return writable;
}

// One write to a standard stream, as many bytes as it takes at once.
IoResult put(int fd, bool waits, std::span<const uint8_t> src) {
  for (;;) {
    ssize_t written = waits ? write_watched(fd, src.data(), src.size()) : ::write(fd, src.data(), src.size());
    if (written >= 0) return {0, static_cast<size_t>(written)};
    // A non-blocking descriptor that cannot take the bytes yet: wait, as a
    // blocking one would.
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!wait_writable(fd)) return {code_from_errno(EINTR), 0};
      continue;
    }
    // A full disk, and a limit on the size of files, come up short.
    if (errno == ENOSPC || errno == EFBIG) return {0, 0, code_from_errno(errno)};
    return {code_from_errno(errno), 0};
  }
}

}  // namespace

ClosedStreams PosixConsole::fill_closed_descriptors() {
  ClosedStreams closed;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) closed.output = true;
    if (fd == STDERR_FILENO) closed.error = true;
    // The lowest free number: this one, as the lower ones are open.
    int filler = ::open("/dev/null", O_RDONLY);
    if (filler < 0) filler = ::open("/", O_RDONLY | O_DIRECTORY);
    if (filler > fd) {
      ::dup2(filler, fd);
      ::close(filler);
    }
  }
  return closed;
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
  signal(SIGXFSZ, SIG_IGN);
}

PosixConsole::StreamFile PosixConsole::look_at(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {};
  // Ordinary files and block devices take a write at once.
  bool ordinary = S_ISREG(st.st_mode);
  return {!ordinary && !S_ISBLK(st.st_mode), ordinary, st.st_dev, st.st_ino};
}

PosixConsole::PosixConsole(ClosedStreams closed)
    : output_(look_at(STDOUT_FILENO)),
      error_(look_at(STDERR_FILENO)),
      terminal_(!closed.output && ::isatty(STDOUT_FILENO) != 0),
      error_terminal_(!closed.error && ::isatty(STDERR_FILENO) != 0) {}

IoResult PosixConsole::write_out(std::span<const uint8_t> src) {
  return put(STDOUT_FILENO, output_.may_wait, src);
}

bool PosixConsole::warn(std::string_view line) { return warn_text(std::string(line) + '\n'); }

bool PosixConsole::warn_text(std::string_view given) {
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(given.data()), given.size());
  size_t done = 0;
  while (done < bytes.size()) {
    IoResult written = put(STDERR_FILENO, error_.may_wait, bytes.subspan(done));
    if (written.code == code_from_errno(EINTR)) {
      if (keyboard_interrupt == 0) continue;
      return false;  // Ctrl-C while it waited, or before a wait
    }
    if (written.code != 0 || written.count == 0) return true;
    done += written.count;
  }
  return true;
}

bool PosixConsole::writes_to(Stream stream, const std::string& name) const {
  const StreamFile& file = stream == Stream::output ? output_ : error_;
  struct stat of_name {};
  return file.ordinary && ::stat(name.c_str(), &of_name) == 0 && file.device == of_name.st_dev &&
         file.inode == of_name.st_ino;
}

std::optional<FileId> PosixConsole::file_of(Stream stream) const {
  const StreamFile& file = stream == Stream::output ? output_ : error_;
  if (!file.ordinary) return std::nullopt;
  return FileId{static_cast<uint64_t>(file.device), static_cast<uint64_t>(file.inode)};
}

bool PosixConsole::interrupted() const { return keyboard_interrupt != 0; }

}  // namespace keldrave
