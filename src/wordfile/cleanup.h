// The clean-up applied to word and text files before they are split into
// tokens: contractions spelled out, most punctuation removed.
#pragma once

#include <vector>

#include "util/replacer.h"

namespace kc {

// The clean-up pairs applied to lower-cased text, in the order they are
// tried: contractions spelled out, most punctuation removed, "-" and "_"
// turned into a space.
const std::vector<Replacer::Pair>& cleanupTable();

}  // namespace kc
