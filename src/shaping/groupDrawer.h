// The drawing of code groups, shared by the code-group mode and the groups
// mixed between words: the pool in which every code-group character occurs
// equally often, and the drawer of single groups from it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/lists.h"
#include "core/settings.h"
#include "util/random.h"

namespace kc {

using Pool = std::vector<char32_t>;

// One group before it becomes text: the drawn characters (a file prosign
// is one code here), then whatever follows them inside the group (the
// space and delimiters of a headCopy 1 reset). The closing space is implied.
struct Group {
  std::u32string drawn;
  std::string tail;
};

// A pool of num x cgLenMax characters (cgLenMax per expected mixed group in
// mixed mode) from cgChars and the file prosigns (in an order drawn from
// walk); exit 666 when there is nothing to draw from.
Pool buildCharSlice(const Settings& s, const Lists& lists, Rng& walk);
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

}  // namespace kc
