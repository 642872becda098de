// The report of a scored copy: the key and the copy side by side with the
// slips marked, the totals, the table of characters, the most frequent slips
// and the verdict with the command to run next.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "score/score.h"

namespace kc {

// What the report knows about the session of the key: its lesson, and how it
// was practised, which the commands it suggests repeat.
struct LessonContext {
  std::string lesson{};      // as the learner writes it ("12", "3:12"); empty when unknown
  std::string nextLesson{};  // the lesson value one character further; empty after the last
  char32_t newChar = 0;      // the character the next lesson adds
  std::string options{};     // the mode, material and audio ("-inFile=w.txt -audio=a.wav");
                             // code groups when empty
  std::optional<int64_t> wpm{}, farnsworth{};  // the speeds, when known
};

// The context of a lesson value whose selection runs from lessonMin to
// lessonMax (0-based, inclusive) of the lesson order.
LessonContext lessonContext(std::string_view lesson, int64_t lessonMin, int64_t lessonMax,
                            std::u32string_view lessonOrder);

// The command line that repeats the session at its lesson with the given
// characters in every item (-must), quoted for a shell; none: no -must.
std::string drillCommand(const LessonContext& lesson, std::u32string_view chars);

struct ReportStyle {
  bool colour = false;  // ANSI colours (the caller checks the terminal and NO_COLOR)
  int width = 72;       // columns of the aligned key and copy
  size_t slips = 8;     // how many of the most frequent slips to name
  // The verdict and its command. A trainer session cut short before it
  // could count says instead why the lesson stays: "ready for the next
  // lesson" above that would be advice the learner must not follow.
  bool verdict = true;
};

// The whole report: aligned key and copy with marks, totals, the table of
// characters, the most frequent slips and (unless style.verdict is off) the
// verdict. Requires sent > 0.
std::string formatReport(const Score& score, const LessonContext& lesson, const ReportStyle& style);

}  // namespace kc
