// Where each item of a keyed text ends, as a time from the start of its
// sound, so that a live run can show an item as its last element is heard
// and a copy session knows which items the learner heard whole.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "audio/timing.h"

namespace kc {

// The items of a text: its runs of non-blank characters, in order.
std::vector<std::string> splitItems(std::string_view text);

// For the items keyed one after another with single spaces between them,
// the end of each item's last tone. Items keyed in sequence add up: each
// takes its own elements and the closing word gap that the next item's
// leading word gap is, so the sums are exact counts, not rounded seconds.
std::vector<KeyClock> itemEnds(const std::vector<std::string>& items);

// The items joined by single spaces.
std::string joinItems(const std::vector<std::string>& items, size_t from = 0);

}  // namespace kc
