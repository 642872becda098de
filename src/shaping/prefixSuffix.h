// Random prefix and suffix strings for words and code groups.
#pragma once

#include <string>

#include "core/lists.h"
#include "core/settings.h"
#include "util/random.h"

namespace kc {

enum class Affix { kPrefix, kSuffix };

// A random prefix or suffix from its option's characters and length. The
// length bound is drawn afresh before every character (so lengths are not
// uniform over min..max); with min = max exactly max characters.
std::string ixStr(const Settings& s, const Lists& lists, Rng& rng, Affix affix);

}  // namespace kc
