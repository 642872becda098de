// How long the practice lasts as audio, and the cut of a text at -minutes.
#pragma once

#include <iosfwd>
#include <string>

#include "core/settings.h"

namespace kc {

// The text cut at the end of the item (a run of non-blank characters)
// where its audio at wpm and farnsworth reaches -minutes; the whole text
// when it is shorter, with a note on notes saying how long it lasts.
std::string cutToMinutes(const std::string& text, const Settings& s, std::ostream& notes);

}  // namespace kc
