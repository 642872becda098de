// The signals that end a live run (Ctrl-C outside raw mode, SIGTERM,
// SIGHUP) and the terminal's resize, turned into flags the run's loop
// polls, with a descriptor that becomes readable when one arrives so that
// a wait for keys wakes at once. While a terminal is in raw mode, the
// handler itself puts the terminal back before anything else happens.
#pragma once

#include <termios.h>

namespace kc {

class SignalWatch {
 public:
  // Installs the handlers; the previous ones come back on destruction.
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // The ending signal that arrived first, or 0.
  int ending() const;
  // True once after each resize.
  bool takeResize();
  // Readable after any watched signal; the caller drains it with drain().
  int wakeFd() const;
  void drain();

  // From now on the handler writes these settings back to the terminal on
  // fd (and shows the cursor) before the run sees the signal; none: forget.
  static void restoreOnSignal(int fd, const termios& settings);
  static void forgetTerminal();
};

// Ends the process by the signal's default action, so that the caller sees
// the run die of it (a shell then prints nothing and returns 128 + signal).
[[noreturn]] void dieOfSignal(int signal);

}  // namespace kc
