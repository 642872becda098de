// Pair and triple permutations of the lesson characters (and the file
// prosigns): every two- or three-character combination, a limited number of
// them printed in random order.
#pragma once

#include <string>

#include "modes/generator.h"

namespace kc {

// The practice text of this mode for the permute value "p", "t" or "b":
// distinct pairs, triples or both, each followed by a space, file prosign
// codes written as their text. Ends with exit code 9 when the lesson
// selection holds fewer than two characters.
std::string permute(const Settings& s, const Lists& lists, Random& random, Console& console);

}  // namespace kc
