// Help topics and the usage text shown when the command line is refused.
#pragma once

#include "app/run.h"

namespace kc {

// "Usage of" line and closing text on standard output, the option list on
// standard error. Does not end the run.
void printUsage(Run& run);

// Prints the topic named by the help option (FILES or OPTIONS, any case)
// or the invalid-topic message; always ends the run with exit 1.
[[noreturn]] void doHelp(Run& run);

}  // namespace kc
