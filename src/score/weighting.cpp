#include "score/weighting.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace kc {

std::vector<std::pair<char32_t, int>> favorWeakRepeats(std::u32string_view lessonChars,
                                                       const std::vector<CharHistory>& history) {
  std::map<char32_t, const CharHistory*> byChar;
  for (const CharHistory& h : history) byChar[h.symbol] = &h;
  std::vector<std::pair<char32_t, double>> misses;
  bool any = false;
  for (char32_t c : lessonChars) {
    if (std::any_of(misses.begin(), misses.end(), [&](const auto& m) { return m.first == c; })) {
      continue;
    }
    double sent = 0, right = 0;
    if (auto it = byChar.find(c); it != byChar.end()) {
      any = any || it->second->sent > 0;
      sent = static_cast<double>(it->second->sent);
      right = static_cast<double>(it->second->right);
    }
    misses.emplace_back(c, (sent - right + 1.0) / (sent + 2.0));
  }
  if (!any) return {};
  double worst = 0;
  for (const auto& m : misses) worst = std::max(worst, m.second);
  std::vector<std::pair<char32_t, int>> repeats;
  for (const auto& [c, e] : misses) {
    const int n = static_cast<int>(std::lround(kWeakMaxRepeat * e / worst));
    repeats.emplace_back(c, std::max(1, n));
  }
  return repeats;
}

}  // namespace kc
