// Practice from any strings of a text file: words, numbers, punctuation and
// prosigns, as far as the character list allows.
#pragma once

#include <string>
#include <vector>

#include "modes/generator.h"

namespace kc {

// num tokens of the text file that fit the character list and inLen
// (repeated when the file has fewer), in random order unless ordered is
// set. Ends the run with exit 1 when textFile or the list is empty or the
// file can't be opened, with exit 0 and a notice when nothing matched.
std::vector<std::string> readStringsFile(const Settings& s, const Lists& lists, Shuffler& shuffler);

// The practice text of this mode.
std::string textPractice(const Settings& s, const Lists& lists, Random& random, Console& console);

}  // namespace kc
