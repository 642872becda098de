// Practice from any strings of a text file.
#pragma once

#include <string>

#include "run.h"

namespace kc {

// The practice text of this mode.
std::string textPractice(Run& run);

}  // namespace kc
