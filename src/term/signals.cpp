/*
 * Catches interrupt, terminate, hangup and window-size signals for a terminal session. The handler
 * records the first ending signal, or a resize, in atomics and restores the terminal settings
 * registered through restoreOnSignal. It then writes a byte to a non-blocking pipe, so a loop
 * waiting on wakeFd wakes up; that loop reads ending or takeResize and calls drain. A SignalWatch
 * installs the handlers on construction and puts back the previous ones on destruction.
 */
#include "term/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>

namespace kc {

namespace {

constexpr int kWatched[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH};
constexpr char kShowCursor[] = "\x1b[?25h";

// Handler state lives in plain globals: a handler may only touch
// lock-free atomics and call async-signal-safe functions.
std::atomic<int> gEnding{0};
std::atomic<bool> gResized{false};
std::atomic<int> gWakeWrite{-1};
std::atomic<int> gTerminalFd{-1};
termios gTerminalSettings{};
struct sigaction gPrevious[std::size(kWatched)];

void onSignal(int signal) {
  const int savedErrno = errno;
  if (signal == SIGWINCH) {
    gResized.store(true);
  } else {
    int none = 0;
    // Only the first ending signal is kept; later ones leave it unchanged.
    gEnding.compare_exchange_strong(none, signal);
    if (const int fd = gTerminalFd.load(); fd >= 0) {
      ::tcsetattr(fd, TCSANOW, &gTerminalSettings);
      [[maybe_unused]] const ssize_t n = ::write(fd, kShowCursor, sizeof kShowCursor - 1);
    }
  }
  if (const int fd = gWakeWrite.load(); fd >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
  }
  errno = savedErrno;
}

int gWakeRead = -1;

}  // namespace

SignalWatch::SignalWatch() {
  gEnding.store(0);
  gResized.store(false);
  int fds[2];
  // Non-blocking, so the handler's write never blocks on a full pipe and drain's loop stops once
  // the pipe is empty. If pipe2 fails, both ends stay -1 and no wake byte is written.
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    gWakeRead = fds[0];
    gWakeWrite.store(fds[1]);
  }
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < std::size(kWatched); ++i) ::sigaction(kWatched[i], &action, &gPrevious[i]);
}

SignalWatch::~SignalWatch() {
  for (size_t i = 0; i < std::size(kWatched); ++i) ::sigaction(kWatched[i], &gPrevious[i], nullptr);
  // Handlers are restored first and the write end is set to -1 before it is closed, so a late
  // signal does not write to a closed descriptor.
  if (const int fd = gWakeWrite.exchange(-1); fd >= 0) ::close(fd);
  if (gWakeRead >= 0) ::close(gWakeRead);
  gWakeRead = -1;
}

int SignalWatch::ending() const { return gEnding.load(); }

bool SignalWatch::takeResize() { return gResized.exchange(false); }

int SignalWatch::wakeFd() const { return gWakeRead; }

void SignalWatch::drain() {
  char bytes[64];
  while (gWakeRead >= 0 && ::read(gWakeRead, bytes, sizeof bytes) > 0) {
  }
}

void SignalWatch::restoreOnSignal(int fd, const termios& settings) {
  // Disabled while the settings are copied, so a signal arriving meanwhile skips the restore
  // instead of applying half-copied settings.
  gTerminalFd.store(-1);
  gTerminalSettings = settings;
  gTerminalFd.store(fd);
}

void SignalWatch::forgetTerminal() { gTerminalFd.store(-1); }

void dieOfSignal(int signal) {
  ::signal(signal, SIG_DFL);
  ::raise(signal);
  // Reached only if raise returns, as for a signal whose default is to be ignored; SIGTERM (15)
  // would give 143.
  std::_Exit(128 + signal);
}

}  // namespace kc
