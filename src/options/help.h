// Help topics: the FILES text and the OPTIONS listing of the current values.
#pragma once

#include "app/run.h"

namespace kc {

// Prints the topic named by the help option (FILES or OPTIONS, any case)
// or the invalid-topic message; always ends the run with exit 1.
[[noreturn]] void doHelp(Run& run);

}  // namespace kc
