// What every mode's generator is handed: the settings and lists it reads,
// the run's random generators, and the console for its questions and
// refusals. It returns the practice text and keeps its own state.
#pragma once

#include <string>

#include "core/console.h"
#include "core/exitCodes.h"
#include "core/lists.h"
#include "core/settings.h"
#include "util/random.h"

namespace kc {

using Generator = std::string (*)(const Settings& s, const Lists& lists, Random& random,
                                  Console& console);

}  // namespace kc
