// The lesson list: ever-longer groups of the lesson characters, the first
// one, then the first two, and so on up to all of them, over and over.
#pragma once

#include <string>

#include "app/run.h"

namespace kc {

// The practice text of num + 1 lines: an empty line, then for each pass
// the groups of the first 0, 1, ..., n characters of cgList, each with a
// closing space. With random the characters are shuffled before every
// pass. Ends the run with exit 9 when cgList is empty.
std::string lessonlist(Run& run);

}  // namespace kc
