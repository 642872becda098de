// Sending practice: groups drawn from nine numbered character groups and
// the learner's own characters, every item used about equally often.
#pragma once

#include <string>
#include <vector>

#include "modes/generator.h"

namespace kc {

// The pool items: characters, with prosigns as single items.
using SendPool = std::vector<char32_t>;

// The item list written out whole until it holds at least num × cgLenMax
// items (at least once). Selected groups come in digit order 1 to 9, then
// the learner's string (the one argument left after the options). Ends
// with exit code 1 when more than one argument is left, or when neither a
// group nor the string gives an item.
SendPool buildSendSlice(const Settings& s, const std::vector<std::string>& remaining);

// One group of cgLenMin..cgLenMax items (exactly cgLenMin with headCopy),
// drawn from the pool without replacement and written out, prosigns as
// their text.
std::string makeSingleSendGroup(const Settings& s, Rng& rng, SendPool& pool);

// The practice text of this mode: num groups, each followed by a space.
std::string doSendOpts(const Settings& s, const Lists& lists, Random& random, Console& /*console*/);

}  // namespace kc
