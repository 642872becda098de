// What a run takes from its surroundings besides the command line: the
// folders of the progress file, whether the output is a terminal that may
// show colours, and the local time of the run. main reads them once; tests
// build their own.
#pragma once

#include <optional>
#include <string>

namespace kc {

struct Environment {
  std::optional<std::string> xdgDataHome, home;  // unset when the variable is
  bool colour = false;   // standard output is a terminal and NO_COLOR is unset or empty
  std::string now = "";  // local date and time, "YYYY-MM-DD HH:MM:SS"
};

// The environment of this process (variables, terminal, clock).
Environment readEnvironment();

}  // namespace kc
