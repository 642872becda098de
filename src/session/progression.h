// Where a learner goes after a live session: the Koch rule (90 % moves the
// current lesson on), the weak characters named and leaned on after a
// session that fell short, and the speeds raised by passes at the last
// lesson. Only a session done far enough moves anything: a few items
// right before Esc say little about a lesson.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "score/score.h"
#include "session/session.h"
#include "session/trainerStore.h"

namespace kc {

// A session counts toward moving on when at least 90 % of its planned
// items were done and at least this many characters were sent: over fewer,
// one slip more or less swings the accuracy across the 90 % line.
inline constexpr int64_t kCountedChars = 25;

// How much of its plan a session did.
struct SessionDone {
  size_t items = 0, planned = 0;  // items answered (echo) or heard whole (copy), of those planned
  int64_t sent = 0;               // characters scored
  int64_t plannedChars = 0;       // characters in the planned items
};

// True when the session did enough of its plan to move the learner on.
bool enoughDone(const SessionDone& done);

struct SessionVerdict {
  bool passed = false;              // at least 90 % right
  int64_t lesson = 0;               // the session's lesson number; 0 for a range or none
  bool lastLesson = false;          // no lesson follows it
  char32_t nextChar = 0;            // the character the next lesson adds
  std::u32string weak = U"";        // the characters to practise, worst first
  int64_t wpm = 0, farnsworth = 0;  // the session's speeds at its end
  SessionDone done{};
};

// The verdict on a scored session: passed by the Koch rule on the credited
// characters (a copy padded with characters never sent does not pass), its
// weak characters, its speeds and how much of its plan it did.
SessionVerdict judgeSession(const SessionResult& result, const Score& score, int64_t lesson,
                            bool lastLesson, char32_t nextChar);

// The learner's next state and the line that tells them (empty when there
// is nothing to say). Only a session at the current lesson that did enough
// of its plan moves it; a pass at the last lesson raises the effective
// speed by 1 up to the character speed, then the character speed by 2 (at
// most 100). A pass that did too little says so and what to do, and moves
// nothing.
std::pair<TrainerState, std::string> nextPlace(const TrainerState& now, const SessionVerdict& v);

}  // namespace kc
