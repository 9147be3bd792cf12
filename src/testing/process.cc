#include "testing/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <thread>

namespace keldrave::e2e {

namespace fs = std::filesystem;

pid_t start(const fs::path& dir, const std::vector<std::string>& args, int out[2], int err[2], int pipe_size,
            const Launch& launch) {
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  if (pipe_size != 0) fcntl(out[1], F_SETPIPE_SZ, pipe_size);
  if (launch.stdout_nonblocking) fcntl(out[1], F_SETFL, fcntl(out[1], F_GETFL) | O_NONBLOCK);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    rlimit memory = {launch.memory_bytes, launch.memory_bytes};
    rlimit cpu = {launch.cpu_seconds, launch.cpu_seconds};
    rlimit file = {launch.file_bytes, launch.file_bytes};
    if (setrlimit(RLIMIT_AS, &memory) != 0 || setrlimit(RLIMIT_CPU, &cpu) != 0 ||
        setrlimit(RLIMIT_FSIZE, &file) != 0) {
      _exit(127);
    }
    // keldrave ignores SIGXFSZ itself; a Windows program has no such signal,
    // and Wine's process would die of it.
    signal(SIGXFSZ, kUnderWine ? SIG_IGN : SIG_DFL);
    if (launch.unprivileged && geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(127);
    dup2(out[1], STDOUT_FILENO);
    if (launch.stdout_closed) {
      int closed[2];
      if (pipe(closed) != 0) _exit(127);
      close(closed[0]);
      dup2(closed[1], STDOUT_FILENO);
      close(closed[1]);
    }
    if (launch.stdout_file) {
      int file = open(launch.stdout_file, launch.stdout_flags, 0666);
      if (file < 0) _exit(127);
      dup2(file, STDOUT_FILENO);
      close(file);
    }
    dup2(err[1], STDERR_FILENO);
    if (launch.stderr_file) {
      int file = open(launch.stderr_file, O_WRONLY | O_APPEND);
      if (file < 0) _exit(127);
      dup2(file, STDERR_FILENO);
      close(file);
    }
    int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    for (int fd : {out[0], out[1], err[0], err[1], null}) close(fd);
    for (int fd = 0; fd < 3; ++fd) {
      if (launch.closed[static_cast<size_t>(fd)]) close(fd);
    }
    std::vector<std::string> words;
    std::istringstream launcher{std::string(kLauncher)};
    for (std::string word; launcher >> word;) words.push_back(word);
    words.emplace_back(launch.program);
    if (kUnderWine) {
      setenv("WINEDEBUG", "-all", 1);
      setenv("LANG", "C.UTF-8", 1);  // the arguments reach the program as UTF-8, then UTF-16
    }
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  return pid;
}

Result run_keldrave(const fs::path& dir, const std::vector<std::string>& args, const Launch& launch) {
  int out[2], err[2];
  pid_t pid = start(dir, args, out, err, 0, launch);
  std::string err_text;
  std::thread drain_err([&] { err_text = read_all(err[0]); });
  std::string out_text = read_all(out[0]);
  drain_err.join();
  close(out[0]);
  close(err[0]);
  return {wait_status(pid), out_text, err_text};
}

std::string read_all(int fd) {
  std::string text;
  char chunk[65536];
  ssize_t n = 0;
  while ((n = ::read(fd, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<size_t>(n));
  return text;
}

int wait_status(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

bool wait_until_full(int read_end) {
  int capacity = fcntl(read_end, F_GETPIPE_SZ);
  int queued = 0;
  for (int tries = 0; tries < 2000 && queued < capacity; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ioctl(read_end, FIONREAD, &queued);
  }
  return queued == capacity;
}

std::optional<int> status_within(pid_t pid, std::chrono::seconds time) {
  auto until = std::chrono::steady_clock::now() + time;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

}  // namespace keldrave::e2e
