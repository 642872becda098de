// Ever-longer groups of the lesson characters.
#pragma once

#include <string>

#include "run.h"

namespace kc {

// The practice text of this mode.
std::string lessonlist(Run& run);

}  // namespace kc
