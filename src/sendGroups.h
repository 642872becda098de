// Sending practice groups from the numbered character groups.
#pragma once

#include <string>

#include "run.h"

namespace kc {

// The practice text of this mode.
std::string doSendOpts(Run& run);

}  // namespace kc
