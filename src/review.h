// The review drill: concentrated groups building on each lesson character.
#pragma once

#include <string>

#include "run.h"

namespace kc {

// The practice text of this mode.
std::string review(Run& run);

}  // namespace kc
