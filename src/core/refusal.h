// The one way a run ends before its work is done. Thrown where the fault is
// found, with the exit code and the whole message for the user; the driver
// prints the message on the console's message stream in one place, and only
// main turns the code into the process exit code. Nothing below the driver
// prints a failure or ends the process itself.
#pragma once

#include <string>
#include <utility>

namespace kc {

struct Refusal {
  int exitCode;
  std::string message;  // complete, with its line feeds ("\nError: ...\n")
};

// Ends the run with the exit code and the message.
[[noreturn]] inline void refuse(int exitCode, std::string message) {
  throw Refusal{exitCode, std::move(message)};
}

// Ends a run that has done what was asked before any mode ran (the help
// the user asked for was shown, a question was answered no): the same
// path as a refusal, with whatever message is left to print.
[[noreturn]] inline void endRun(int exitCode, std::string message = {}) {
  throw Refusal{exitCode, std::move(message)};
}

}  // namespace kc
