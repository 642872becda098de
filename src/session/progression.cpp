#include "session/progression.h"

#include <algorithm>

#include "score/symbols.h"

namespace kc {

std::pair<TrainerState, std::string> nextPlace(const TrainerState& now, const SessionVerdict& v) {
  TrainerState next = now;
  next.leanOnWeak = !v.passed;
  if (!v.passed) {
    std::string names;
    for (const char32_t c : v.weak) names += (names.empty() ? "" : " ") + symbolText(c);
    if (names.empty()) return {next, ""};
    return {next, "Practise " + names + ": the next session draws them more often.\n"};
  }
  if (v.lesson != now.lesson) return {next, ""};
  if (!v.lastLesson) {
    next.lesson = v.lesson + 1;
    return {next, "Lesson " + std::to_string(v.lesson) + " passed: your current lesson is now " +
                      std::to_string(next.lesson) + " (adds " + symbolText(v.nextChar) + ").\n"};
  }
  if (v.farnsworth < v.wpm) {
    next.wpm = v.wpm;
    next.farnsworth = v.farnsworth + 1;
  } else {
    next.wpm = std::min<int64_t>(v.wpm + 2, 100);
    next.farnsworth = next.wpm;
  }
  return {next, "The last lesson passed: the next session plays at " + std::to_string(*next.wpm) +
                    " wpm (Farnsworth " + std::to_string(*next.farnsworth) + ").\n"};
}

}  // namespace kc
