// The checks of the option values against their limits and each other,
// as tables of rows in the order they run: the first row that fails prints
// its message and ends the run with its exit code.
#pragma once

#include <string>
#include <vector>

#include "app/run.h"

namespace kc {

// One check, or one set-up step that must run at this point because a
// later check reads what it builds or because its own failure messages
// keep their place in the order (the step then ends the run itself).
struct SetupCheck {
  bool (*fails)(const Settings&) = nullptr;
  int exitCode = 0;
  std::string message = {};  // a "%s" in it shows shown(settings)
  std::string (*shown)(const Settings&) = nullptr;
  void (*step)(Run&) = nullptr;
};

// The checks of the option values, run before the output file is opened.
const std::vector<SetupCheck>& optionChecks();

// The checks of the character lists, run after the output file is opened.
const std::vector<SetupCheck>& listChecks();

// Runs the rows in order; the first failing row ends the run.
void runChecks(Run& run, const std::vector<SetupCheck>& checks);

}  // namespace kc
