// Word practice from a word file.
#pragma once

#include <string>

#include "run.h"

namespace kc {

// The practice text of this mode.
std::string wordPractice(Run& run);

}  // namespace kc
