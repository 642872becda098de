// -favorWeak: how much room each character of a lesson gets in the draw, by
// how often the learner missed it in the latest scored copies.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "score/progressStore.h"

namespace kc {

inline constexpr int kWeakMaxRepeat = 4;
inline constexpr int kWeakWindow = 10;  // sessions looked at per character

// Per-character repeat counts for a lesson's characters, from their history:
// the share of misses over the last sessions, e = (sent - right + 1) /
// (sent + 2); the weakest character scored gets kWeakMaxRepeat copies in the
// draw pool and the others in proportion, never fewer than one (the floor:
// no character is ever left out). A character never scored (the lesson's
// new one) gets as much room as the weakest: measured against it, a new
// character would count as half wrong and crowd the weak ones down to one
// copy each. Empty when none of the characters has any history.
std::vector<std::pair<char32_t, int>> favorWeakRepeats(std::u32string_view lessonChars,
                                                       const std::vector<CharHistory>& history);

}  // namespace kc
