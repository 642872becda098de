/*
 * Runs KC_BINARY as a session leader on a 100 × 40 pseudo-terminal and drives it from the master
 * side. The constructor records the terminal's settings in before_ and forks the child. type
 * writes to the master, while waitFor and wait read from it into screen_ through readAvailable.
 * wait stores the child's status, which the destructor checks to decide whether to kill it. Both
 * terminal ends stay open until destruction, so now() can read the slave's settings after the run.
 */
#include "support/ptyDriver.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace kc::testing {

PtyRun::PtyRun(const std::vector<std::string>& args, const std::string& dir,
               const std::vector<std::string>& env) {
  winsize size{};
  size.ws_row = 40;
  size.ws_col = 100;
  // Without a terminal the whole test process aborts.
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) std::abort();
  ::tcgetattr(slave_, &before_);
  std::vector<std::string> all = {KC_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::setsid();
    ::ioctl(slave_, TIOCSCTTY, 0);
    ::dup2(slave_, 0);
    ::dup2(slave_, 1);
    ::dup2(slave_, 2);
    for (int fd = 3; fd < 64; ++fd) ::close(fd);
    // Exit code 120 marks a folder that could not be entered; 127 marks a failed exec.
    if (::chdir(dir.c_str()) != 0) ::_exit(120);
    // putenv keeps the pointer it is given, so each entry is copied with strdup to outlive the
    // loop.
    for (const std::string& e : env) ::putenv(::strdup(e.c_str()));
    ::signal(SIGPIPE, SIG_DFL);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
}

PtyRun::~PtyRun() {
  // status_ stays -1 until wait reaps the child, so only an unreaped child is killed and collected
  // here.
  if (status_ == -1 && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status_, 0);
  }
  ::close(master_);
  ::close(slave_);
}

void PtyRun::type(const std::string& bytes) {
  [[maybe_unused]] const ssize_t n = ::write(master_, bytes.data(), bytes.size());
}

void PtyRun::readAvailable(int timeoutMs) {
  pollfd fd{master_, POLLIN, 0};
  // One read of up to 4096 bytes per call; a timeout or a poll error adds nothing.
  if (::poll(&fd, 1, timeoutMs) <= 0) return;
  char buffer[4096];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n > 0) screen_.append(buffer, static_cast<size_t>(n));
}

bool PtyRun::waitFor(const std::string& text, std::chrono::seconds timeout, size_t from) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The search starts at from each time, so text before that position does not count.
  while (screen_.find(text, from) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    readAvailable(50);
  }
  return true;
}

void PtyRun::signal(int number) { ::kill(pid_, number); }

int PtyRun::wait() {
  // The screen is drained while waiting: a full terminal would hold the run.
  // A run that waits for keys that never come is killed after a minute.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // waitpid returns 0 while the child runs; past the deadline SIGKILL is sent on each pass until
  // the child is reaped.
  while (::waitpid(pid_, &status_, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) ::kill(pid_, SIGKILL);
    readAvailable(20);
  }
  // Catches output still buffered in the terminal after the exit.
  for (int i = 0; i < 5; ++i) readAvailable(10);
  if (WIFEXITED(status_)) return WEXITSTATUS(status_);
  // A run ended by SIGKILL (9) gives 137.
  return WIFSIGNALED(status_) ? 128 + WTERMSIG(status_) : -1;
}

termios PtyRun::now() const {
  termios t{};
  ::tcgetattr(slave_, &t);
  return t;
}

bool sameTerminalSettings(const termios& a, const termios& b) {
  // Speeds are left out; only the four mode words and the control characters are compared.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace kc::testing
