// Code groups: the confused pairs, favorLast, and the whole run of groups.
#pragma once

#include <string>
#include <unordered_map>

#include "modes/generator.h"
#include "shaping/groupDrawer.h"

namespace kc {

// The confused pairs whose both characters are in the cgList text, each
// character mapped to its partner.
std::unordered_map<char32_t, char32_t> confusedPairsOf(const std::string& cgList);
// Extends cgList by its last-but-one character three times and its last
// six times (when it holds two characters or more).
void favorLastExtend(Settings& s);

// The code-group practice text of num groups.
std::string makeGroups(const Settings& s, const Lists& lists, Random& random, Console& console);

}  // namespace kc
