/*
 * Puts the terminal in raw mode and turns its bytes into keys. The constructor saves the settings
 * and registers them with SignalWatch before switching, and restore() undoes both once. nextKey
 * polls the terminal and the signal wake descriptor together, feeds read bytes to the decoder, and
 * hands back decoded keys, a resize or end of input before it waits again.
 */
#include "term/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "core/exitCodes.h"
#include "core/refusal.h"

namespace kc {

const char* const kNeedsTerminal =
    "\nError: -train needs a terminal to type on: standard input is not one.\nRun it from a "
    "terminal, or make the practice text without -train (with -audio=FILE for the sound).\n";

namespace {

// After an escape byte, how long the rest of a sequence may take to come;
// a terminal sends a whole sequence in one write.
constexpr std::chrono::milliseconds kSequenceWait{25};

}  // namespace

Terminal::Terminal(int fd, SignalWatch& signals) : fd_(fd), signals_(signals) {
  if (::isatty(fd) == 0 || ::tcgetattr(fd, &saved_) != 0)
    throw Refusal{kExitFailure, kNeedsTerminal};
  termios raw = saved_;
  // With ICRNL cleared Enter stays a carriage return, and with IXON cleared Ctrl-S and Ctrl-Q
  // arrive as keys; with ISIG off Ctrl-C is a byte rather than SIGINT.
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | BRKINT | ISTRIP);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
  // A read waits for at least one byte with no timer, and poll decides when reads happen.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // The handler needs the old settings before raw mode can be seen.
  SignalWatch::restoreOnSignal(fd, saved_);
  if (::tcsetattr(fd, TCSAFLUSH, &raw) != 0) {
    SignalWatch::forgetTerminal();
    throw Refusal{kExitFailure, kNeedsTerminal};
  }
  raw_ = true;
}

Terminal::~Terminal() { restore(); }

void Terminal::restore() {
  if (!raw_) return;
  raw_ = false;
  // The handler forgets the terminal first, so a signal arriving now cannot write the settings
  // back a second time.
  SignalWatch::forgetTerminal();
  ::tcsetattr(fd_, TCSAFLUSH, &saved_);
  static constexpr char kShowCursor[] = "\x1b[?25h";
  [[maybe_unused]] const ssize_t n = ::write(fd_, kShowCursor, sizeof kShowCursor - 1);
}

std::optional<Key> Terminal::nextKey(std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (auto key = decoder_.take()) return key;
    if (signals_.takeResize()) return Key{KeyKind::kResize};
    if (signals_.ending() != 0) return std::nullopt;
    if (closed_) return Key{KeyKind::kEndOfInput};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // A sequence that has begun gets at most 25 ms, so a lone Escape becomes a key instead of
    // waiting out the whole timeout.
    if (decoder_.waiting()) left = std::min(left, kSequenceWait);
    if (left.count() < 0) left = std::chrono::milliseconds(0);
    pollfd fds[2] = {{fd_, POLLIN, 0}, {signals_.wakeFd(), POLLIN, 0}};
    const int ready = ::poll(fds, signals_.wakeFd() >= 0 ? 2 : 1, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) return std::nullopt;
    if (ready > 0 && (fds[1].revents & POLLIN) != 0) signals_.drain();
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      char bytes[64];
      const ssize_t n = ::read(fd_, bytes, sizeof bytes);
      // A zero-byte read (hangup) or a failure other than EINTR marks the input closed, and the
      // next turn returns kEndOfInput.
      if (n <= 0 && !(n < 0 && errno == EINTR)) closed_ = true;
      for (ssize_t i = 0; i < n; ++i) decoder_.feed(bytes[i]);
      continue;
    }
    if (ready == 0 && decoder_.waiting()) {
      decoder_.flush();
      continue;
    }
    if (Clock::now() >= deadline) return decoder_.take();
  }
}

int Terminal::columns() const {
  winsize size{};
  if (::ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

}  // namespace kc
