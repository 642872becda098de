// What the live trainer keeps in the progress file, beside the scored
// sessions the score feature keeps: each live session's style, speeds and
// length, the time to each character typed right, and the learner's place
// (current lesson, speeds at the last lesson, whether the next session
// leans on the weak characters).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "score/progressStore.h"

namespace kc {

// Schema step of these tables (progressSchema.cpp).
inline constexpr int kTrainerSchema = 4;
// Where a new learner starts: the first lesson with two characters.
inline constexpr int64_t kFirstLesson = 2;

struct TrainerState {
  int64_t lesson = kFirstLesson;
  bool leanOnWeak = false;  // the last session fell short: draw its weak characters more
  std::optional<int64_t> wpm = std::nullopt;  // raised by passes at the last lesson
  std::optional<int64_t> farnsworth = std::nullopt;
  bool operator==(const TrainerState&) const = default;
};

// The stored state; a new learner's when nothing is stored.
TrainerState readTrainerState(ProgressStore& store);

// True when a live session was recorded at this lesson.
bool lessonPractised(ProgressStore& store, const std::string& lesson);

struct LiveRecord {
  std::string at, style, lesson;
  int64_t wpm = 0, farnsworth = 0, seconds = 0;
  bool passed = false;
  std::vector<std::pair<char32_t, int64_t>> reactionsMs;
};

// Records the scored session, the live session and the learner's new state
// in one transaction; returns the scored session's id. Refuses (exit 4).
int64_t recordLiveSession(ProgressStore& store, const SessionRecord& scored, const LiveRecord& live,
                          const TrainerState& next);

// The -progress lines of the trainer: current lesson, minutes practised per
// day, the trend of accuracy over the last live sessions, and the slowest
// characters to recognise. Empty when the file has no live session.
std::string trainerProgress(ProgressStore& store);

}  // namespace kc
