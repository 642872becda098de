// Code groups: the character pool in which every code-group character
// occurs equally often, single groups drawn from it, and the whole run.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "modes/generator.h"

namespace kc {

using Pool = std::vector<char32_t>;

// One group before it becomes text: the drawn characters (a file prosign
// is one code here), then whatever follows them inside the group (the
// space and delimiters of a headCopy 1 reset). The closing space is implied.
struct Group {
  std::u32string drawn;
  std::string tail;
};

// The confused pairs whose both characters are in the cgList text, each
// character mapped to its partner.
std::unordered_map<char32_t, char32_t> confusedPairsOf(const std::string& cgList);
// Extends cgList by its last-but-one character three times and its last
// six times (when it holds two characters or more).
void favorLastExtend(Settings& s);

// A pool of num x cgLenMax characters (cgLenMax per expected mixed group in
// mixed mode) from cgChars and the file prosigns (in an order drawn from
// walk); exit 666 when there is nothing to draw from.
Pool buildCharSlice(const Settings& s, const Lists& lists, Rng& walk, Console& console);
// Draws one character and removes it from the pool (must not be empty).
char32_t getRandomChar(Rng& rng, Pool& pool);

// Draws the groups of one run from its pool. With headCopy 1 the group
// length grows by one from group to group, back to cgLenMin after cgLenMax,
// and the drawer keeps where it is in that run of lengths.
class GroupDrawer {
 public:
  // keepLength: the groups mixed between words all draw from a pool of the
  // length it was built with, so that it never runs dry; the entries the
  // draws moved stay where they were moved to.
  GroupDrawer(const Settings& s, const Lists& lists, Pool pool, bool keepLength)
      : s_(s), lists_(lists), pool_(std::move(pool)), keepLength_(keepLength) {}
  // One group of the next length, drawn as getRandomChar draws; without
  // keepLength the pool loses the drawn characters.
  Group draw(Rng& rng);
  // The group as text: file prosigns expanded, tail, closing space.
  std::string text(const Group& group) const;
  const Pool& pool() const { return pool_; }

 private:
  const Settings& s_;
  const Lists& lists_;
  Pool pool_;
  bool keepLength_;
  int64_t headCopyCount_ = 0;
};

// The code-group practice text of num groups.
std::string makeGroups(const Settings& s, const Lists& lists, Random& random, Console& console);

}  // namespace kc
