// The review drill: each lesson character drilled alone, then together
// with the character learned before it, then mixed with everything
// learned so far, with a longer mixed line after every fifth character.
#pragma once

#include <string>

#include "modes/generator.h"

namespace kc {

// The practice text of the drill over the cgList selection. With a range
// that starts after lesson 1 it first asks on the console whether the
// earlier lessons' characters join the mixed lines (only "y" counts).
// A one- or two-string delimiter option frames the lines as header and
// trailer. Ends the run with exit 1 when the selection is empty.
std::string review(const Settings& s, const Lists& lists, Random& random, Console& console);

}  // namespace kc
