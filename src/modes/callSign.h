// Made-up amateur-radio call signs from the lesson's letters and digits:
// one or two prefix letters, a digit, one to three suffix letters, now and
// then a slash part, with repeats and delimiter runs between them.
#pragma once

#include <string>

#include "modes/generator.h"

namespace kc {

// The practice text of num call signs, each followed by a space, built
// from the letters A-Z, the digits and "/" of the cgList selection.
// Ends the run with exit 2 when the selection holds no letter or no digit,
// when the lesson number lies below the first letter or digit, or when Q
// is the only letter.
std::string doCallSigns(const Settings& s, const Lists& lists, Random& random, Console& console);

// One call sign from every letter, digit and slash part, for the stations
// heard beside the practice signal; draws only from rng.
std::string makeCallSign(Rng& rng);

}  // namespace kc
