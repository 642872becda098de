// The lesson list: ever-longer groups of the lesson characters, the first
// one, then the first two, and so on up to all of them, over and over.
#pragma once

#include <string>

#include "modes/generator.h"

namespace kc {

// The practice text of num + 1 lines: an empty line, then for each pass
// the groups of the first 0, 1, ..., n characters of cgList, each with a
// closing space. With random the characters are shuffled before every
// pass. Ends the run with exit 9 when cgList is empty.
std::string lessonlist(const Settings& s, const Lists& lists, Random& random, Console& console);

}  // namespace kc
