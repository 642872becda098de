// Alignment of a copy against its key: which character of the copy stands
// for which character sent, so that a slip costs one mark and never shifts
// the rest of the text out of step.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kc {

enum class Mark : uint8_t {
  kRight,       // key and copy hold the same character
  kWrong,       // a character copied as another
  kMissing,     // a character sent but not copied
  kExtra,       // a character copied but not sent
  kSwapped,     // one of two neighbours copied in the other order
  kGap,         // the gap between two items, in both
  kGapMissing,  // the key parts two items that the copy runs together
  kGapExtra,    // the copy parts an item of the key (or brings an extra item)
};

// One column of the alignment. key or copy is 0 where that side has nothing.
struct Column {
  Mark mark;
  char32_t key;
  char32_t copy;
  bool operator==(const Column&) const = default;
};

// Aligns two symbol sequences (see toSymbols) by least cost: a wrong, a
// missing, an extra character and a swapped pair of neighbours cost 2 each,
// a gap missed or added costs 1, a gap is never taken for a character.
//
// Two stages keep time and memory near-linear. First, items found exactly
// once in the key and once in the copy, in the same order (the longest
// such chain), pin the alignment: a learner who copies most groups right
// gives many such anchors. Then each stretch between anchors is aligned by
// a dynamic program in a band around its diagonal; the band is doubled
// until no cheaper path can lie outside it (any path leaving a band of half
// width w needs more than |n-m|+2w gap steps), or until doubling finds
// nothing cheaper, and never beyond a memory cap (16 MB). A stretch too
// unlike its key for even the narrowest band to fit (far longer on one
// side, nothing in common) is aligned in short pieces, in proportion.
//
// Items first, then characters, would be simpler, but it could not see two
// groups run together or one group split, which learners often do.
std::vector<Column> alignCopy(std::u32string_view key, std::u32string_view copy);

}  // namespace kc
