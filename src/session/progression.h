// Where a learner goes after a live session: the Koch rule (90 % moves the
// current lesson on), the weak characters named and leaned on after a
// session that fell short, and the speeds raised by passes at the last
// lesson.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "session/trainerStore.h"

namespace kc {

struct SessionVerdict {
  bool passed = false;              // at least 90 % right
  int64_t lesson = 0;               // the session's lesson number; 0 for a range or none
  bool lastLesson = false;          // no lesson follows it
  char32_t nextChar = 0;            // the character the next lesson adds
  std::u32string weak = U"";        // the characters to practise, worst first
  int64_t wpm = 0, farnsworth = 0;  // the session's speeds at its end
};

// The learner's next state and the line that tells them (empty when there
// is nothing to say). Only a session at the current lesson moves it; a pass
// at the last lesson raises the effective speed by 1 up to the character
// speed, then the character speed by 2 (at most 100).
std::pair<TrainerState, std::string> nextPlace(const TrainerState& now, const SessionVerdict& v);

}  // namespace kc
