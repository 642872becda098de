// Head copy practice: a word spelled out letter by letter, one character
// more each time, so the learner copies it in the head before it is whole.
#pragma once

#include <string>
#include <string_view>

#include "core/console.h"
#include "core/lists.h"
#include "core/settings.h"
#include "util/random.h"

namespace kc {

// "C CO COD CODE ", the whole word again for each further repeat, the
// delimiters of the word, and a line feed.
std::string headcopy2(const Settings& s, const Lists& lists, Rng& rng, std::string_view word);

}  // namespace kc
