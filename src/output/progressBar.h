// The progress of a long audio render, drawn on a terminal.
#pragma once

#include <cstdint>
#include <functional>

#include "core/console.h"

namespace kc {

// Progress of a render on the console's standard error when it is a
// terminal: drawn once it has taken a second, and wiped when done, so that
// quick runs and pipes show nothing. Null when standard error is no
// terminal.
std::function<void(int64_t done, int64_t total)> progressBar(Console& console);

}  // namespace kc
