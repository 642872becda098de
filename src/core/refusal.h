// The one way a run ends before its work is done. Thrown where the fault is
// found, with the exit code and the whole message for the user; the driver
// prints the message on the console's message stream in one place, and only
// main turns the code into the process exit code. Nothing below the driver
// prints a failure or ends the process itself.
#pragma once

#include <string>

namespace kc {

struct Refusal {
  int exitCode;
  std::string message;  // complete, with its line feeds ("\nError: ...\n")
};

}  // namespace kc
