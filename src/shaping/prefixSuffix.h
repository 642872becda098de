// Random prefix and suffix strings for words and code groups.
#pragma once

#include <string>

#include "app/run.h"

namespace kc {

// A random suffix for kind 's', a random prefix for any other kind. The
// length bound is drawn afresh before every character (so lengths are not
// uniform over min..max); with min = max exactly max characters.
std::string ixStr(const Settings& s, Rng& rng, char kind);

}  // namespace kc
