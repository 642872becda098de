// Help topics and the usage text shown when the command line is refused.
#pragma once

#include <string_view>

#include "app/run.h"

namespace kc {

// "Usage of" line and closing text on standard output, the option list on
// standard error, followed there by afterList (a refusal repeated where the
// long list has not pushed it off the screen). Does not end the run.
void printUsage(Run& run, std::string_view afterList = {});

// Prints the topic named by the help option (FILES or OPTIONS, any case)
// or the invalid-topic message; always ends the run with exit 1.
[[noreturn]] void doHelp(Run& run);

}  // namespace kc
