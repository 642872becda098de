// The learner's terminal during a session: raw mode (keys arrive one at a
// time, nothing echoed, Ctrl-C a key like any other), entered on
// construction and always left again, by the destructor, by an error that
// unwinds past it, or by the handler of a signal that ends the run.
#pragma once

#include <termios.h>

#include <chrono>
#include <optional>

#include "term/keys.h"
#include "term/signals.h"

namespace kc {

class Terminal final : public Keyboard {
 public:
  // Takes the terminal on the descriptor (standard input). Throws Refusal
  // (exit 1) when it is not a terminal, with a message saying what to do.
  Terminal(int fd, SignalWatch& signals);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Keys, and kResize when the window changed size; kEndOfInput once the
  // terminal is gone. A signal that ends the run wakes the wait early
  // with no key.
  std::optional<Key> nextKey(std::chrono::milliseconds timeout) override;
  // The window's width in columns (80 when the terminal does not say).
  int columns() const;
  // Puts the terminal back as it was; later calls do nothing.
  void restore();

 private:
  int fd_;
  SignalWatch& signals_;
  termios saved_{};
  bool raw_ = false;
  bool closed_ = false;
  KeyDecoder decoder_;
};

// The message for a session whose standard input is not a terminal.
extern const char* const kNeedsTerminal;

}  // namespace kc
