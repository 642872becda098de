/*
 * Computes the favorWeak repeat counts: each lesson character gets a smoothed miss share, and the
 * counts are scaled so that the worst character scored gets kWeakMaxRepeat.
 */
#include "score/weighting.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace kc {

std::vector<std::pair<char32_t, int>> favorWeakRepeats(std::u32string_view lessonChars,
                                                       const std::vector<CharHistory>& history) {
  std::map<char32_t, const CharHistory*> byChar;
  for (const CharHistory& h : history) byChar[h.symbol] = &h;
  // The share of misses of each character, none for one never scored.
  std::vector<std::pair<char32_t, std::optional<double>>> misses;
  double worst = 0;
  for (char32_t c : lessonChars) {
    // A character listed twice in the lesson is counted once, at its first place.
    if (std::any_of(misses.begin(), misses.end(), [&](const auto& m) { return m.first == c; })) {
      continue;
    }
    std::optional<double> e;
    if (auto it = byChar.find(c); it != byChar.end() && it->second->sent > 0) {
      const auto sent = static_cast<double>(it->second->sent);
      const auto right = static_cast<double>(it->second->right);
      // For example, 8 sent and 6 right give (8-6+1)/(8+2) = 0.3.
      e = (sent - right + 1.0) / (sent + 2.0);
      worst = std::max(worst, *e);
    }
    misses.emplace_back(c, e);
  }
  if (worst == 0) return {};
  std::vector<std::pair<char32_t, int>> repeats;
  for (const auto& [c, e] : misses) {
    // For example, with worst 0.5, e 0.3 gives lround(4*0.3/0.5) = lround(2.4) = 2, and an
    // unscored character gets 4.
    const int n = e ? static_cast<int>(std::lround(kWeakMaxRepeat * *e / worst)) : kWeakMaxRepeat;
    repeats.emplace_back(c, std::max(1, n));
  }
  return repeats;
}

}  // namespace kc
