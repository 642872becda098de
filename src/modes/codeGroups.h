// Code groups: the character pool in which every code-group character
// occurs equally often, single groups drawn from it, and the whole run.
#pragma once

#include <string>
#include <vector>

#include "app/run.h"

namespace kc {

using Pool = std::vector<char32_t>;

// One group before it becomes text: the drawn characters (a file prosign
// is one code here), then whatever follows them inside the group (the
// space and delimiters of a headCopy 1 reset). The closing space is implied.
struct Group {
  std::u32string drawn;
  std::string tail;
};

// Fills the confused-pair map from the pairs whose both characters are in
// the cgList text.
void fillConfusedPairs(Run& run);
// Extends cgList by its last-but-one character three times and its last
// six times (when it holds two characters or more).
void favorLastExtend(Settings& s);

// A pool of num x cgLenMax characters (cgLenMax per expected mixed group in
// mixed mode) from cgChars and the file prosigns; exit 666 when there is
// nothing to draw from.
Pool buildCharSlice(Run& run);
// Draws one character and removes it from the pool (must not be empty).
char32_t getRandomChar(Rng& rng, Pool& pool);
// Draws one group from the pool, handling headCopy 1 lengths and resets.
Group makeSingleGroup(Run& run, Pool& pool);
// The group as text: file prosigns expanded, tail, closing space.
std::string groupText(const Run& run, const Group& group);

// The code-group practice text of num groups.
std::string makeGroups(Run& run);

}  // namespace kc
