// Pair and triple permutations of the lesson characters.
#pragma once

#include <string>

#include "run.h"

namespace kc {

// The practice text of this mode.
std::string permute(Run& run);

}  // namespace kc
