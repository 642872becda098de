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
// (sent + 2), so a character never seen counts as half wrong; the weakest
// gets kWeakMaxRepeat copies in the draw pool and the others in proportion,
// never fewer than one (the floor: no character is ever left out). Empty
// when none of the characters has any history.
std::vector<std::pair<char32_t, int>> favorWeakRepeats(std::u32string_view lessonChars,
                                                       const std::vector<CharHistory>& history);

}  // namespace kc
