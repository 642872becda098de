/*
 * Turns a scored session into a verdict and then into the learner's next trainer state with a line
 * to show. judgeSession gathers the pass, weak characters, speeds and how much was done. nextPlace
 * reads that verdict in a fixed order: a fail leans on weak characters, a pass at another lesson
 * changes nothing else, a pass that did too little explains itself, and only then does the lesson
 * advance or, at the last lesson, the speeds rise.
 */
#include "session/progression.h"

#include <algorithm>

#include "score/symbols.h"

namespace kc {

namespace {

// What a pass that did too little of its plan says: what was done, what
// counts, and what to do next time.
std::string tooShort(const TrainerState& now, const SessionVerdict& v) {
  const SessionDone& d = v.done;
  const std::string chars = std::to_string(d.sent) + (d.sent == 1 ? " character" : " characters");
  std::string says =
      "The session was too short to " +
      std::string(v.lastLesson ? "raise the speed" : "move the lesson on") + ": " +
      std::to_string(d.items) + " of " + std::to_string(d.planned) + " items done, " + chars +
      " sent; a session counts when at least 90 % of its items and " +
      std::to_string(kCountedChars) + " characters are done. Your current lesson stays " +
      std::to_string(now.lesson) + ": ";
  // When even the whole plan holds fewer than kCountedChars characters, finishing it could never
  // count, so the advice is to plan a longer session.
  if (d.plannedChars < kCountedChars) {
    says += "make the session longer (-num or -minutes) and see it through.\n";
  } else {
    says += "see the next session through (Esc, Ctrl-C and Ctrl-D end it early).\n";
  }
  return says;
}

}  // namespace

bool enoughDone(const SessionDone& done) {
  // The 90 % test in whole numbers: 9 of 10 items gives 90 >= 90 and counts, 8 of 10 gives 80 < 90
  // and does not; a plan of zero items never counts.
  return done.planned > 0 && done.items * 10 >= done.planned * 9 && done.sent >= kCountedChars;
}

SessionVerdict judgeSession(const SessionResult& result, const Score& score, int64_t lesson,
                            bool lastLesson, char32_t nextChar) {
  return {.passed = score.sent > 0 && readyForNext(creditedRight(score), score.sent),
          .lesson = lesson,
          .lastLesson = lastLesson,
          .nextChar = nextChar,
          .weak = weakChars(score),
          .wpm = result.wpm,
          .farnsworth = result.farnsworth,
          .done = {.items = result.keyItems.size(),
                   .planned = result.planned,
                   .sent = score.sent,
                   .plannedChars = result.plannedChars}};
}

std::pair<TrainerState, std::string> nextPlace(const TrainerState& now, const SessionVerdict& v) {
  TrainerState next = now;
  // Any failed session sets leanOnWeak, even when no weak characters are named and the message is
  // empty.
  next.leanOnWeak = !v.passed;
  if (!v.passed) {
    std::string names;
    for (const char32_t c : v.weak) names += (names.empty() ? "" : " ") + symbolText(c);
    if (names.empty()) return {next, ""};
    return {next, "Practise " + names + ": the next session draws them more often.\n"};
  }
  // A session whose lesson differs from the current one (0 for a range) only clears leanOnWeak.
  if (v.lesson != now.lesson) return {next, ""};
  // Too little to judge the lesson by: the learner's place stays as it was.
  if (!enoughDone(v.done)) return {now, tooShort(now, v)};
  if (!v.lastLesson) {
    next.lesson = v.lesson + 1;
    return {next, "Lesson " + std::to_string(v.lesson) + " passed: your current lesson is now " +
                      std::to_string(next.lesson) + " (adds " + symbolText(v.nextChar) + ").\n"};
  }
  // For example 20 wpm with Farnsworth 18 becomes 20/19; 20/20 becomes 22/22; 99/99 is capped at
  // 100/100.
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
