// The real binary on a pseudo-terminal, as a learner runs it: standard
// input, output and error on the terminal's far side, keys typed into it,
// the screen read back, and the terminal's settings taken before the run
// and after it, so that a test sees whether they were put back.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <string>
#include <vector>

namespace kc::testing {

class PtyRun {
 public:
  // Starts KC_BINARY with the arguments in dir; env entries ("NAME=value")
  // are added to this process's environment for the child.
  PtyRun(const std::vector<std::string>& args, const std::string& dir,
         const std::vector<std::string>& env = {});
  ~PtyRun();
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  void type(const std::string& bytes);
  // Reads the screen until it holds the text after the given position (or
  // anywhere when from is 0); false after the timeout.
  bool waitFor(const std::string& text, std::chrono::seconds timeout = std::chrono::seconds(20),
               size_t from = 0);
  void signal(int number);
  // Waits for the end: the exit code, or 128 + the signal that ended it
  // (SIGKILL after a minute without an end).
  int wait();
  // Everything the program wrote on the terminal.
  const std::string& screen() const { return screen_; }
  // The terminal's settings as the run found them, and as it left them.
  const termios& before() const { return before_; }
  termios now() const;

 private:
  void readAvailable(int timeoutMs);
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  std::string screen_;
  termios before_{};
};

// True when the settings a program may change (modes and control
// characters) are the same.
bool sameTerminalSettings(const termios& a, const termios& b);

}  // namespace kc::testing
