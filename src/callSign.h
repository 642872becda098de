// Made-up call signs from the lesson's letters and digits.
#pragma once

#include <string>

#include "run.h"

namespace kc {

// The practice text of this mode.
std::string doCallSigns(Run& run);

}  // namespace kc
