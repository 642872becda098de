// Scoring a copy: the tally of every character sent, the slips a learner
// makes most, the verdict on moving to the next lesson, and the report that
// shows it all with the key and the copy side by side.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "score/align.h"

namespace kc {

// What became of one character of the key over the whole copy.
struct CharTally {
  char32_t symbol = 0;
  int sent = 0, right = 0, missed = 0, swapped = 0;
  std::vector<std::pair<char32_t, int>> takenFor;  // copied as, most often first
  bool operator==(const CharTally&) const = default;
};

enum class Slip : uint8_t { copiedAs, missed, added, swapped };

// One kind of slip and how often it happened. `sent` is 0 for an added
// character; `other` is what it was copied as, the added character, or the
// neighbour it was swapped with (0 when missed).
struct Confusion {
  Slip slip;
  char32_t sent;
  char32_t other;
  int count;
  bool operator==(const Confusion&) const = default;
};

struct Score {
  std::vector<Column> columns;
  int sent = 0;                       // characters of the key
  int right = 0;                      // of them copied right
  int extra = 0;                      // characters copied that were never sent
  std::vector<CharTally> chars;       // every character sent, worst first
  std::vector<Confusion> confusions;  // most frequent first
};

// Aligns the two symbol sequences and counts. An empty copy scores 0 right.
Score scoreCopy(std::u32string_view key, std::u32string_view copy);

// The Koch rule: at least 90 % right moves the learner on. Counted in whole
// characters, so 899 of 1000 is not enough and 900 is. Requires sent > 0.
bool readyForNext(int64_t right, int64_t sent);

// Percentage with one decimal, rounded down so that 89.96 % shows as 89.9.
std::string percentText(int64_t right, int64_t sent);

// What the report knows about the lesson of the key.
struct LessonContext {
  std::string lesson;      // as the learner writes it ("12", "3:12"); empty when unknown
  std::string nextLesson;  // the lesson value one character further; empty after the last
  char32_t newChar = 0;    // the character the next lesson adds
};

// The context of a lesson value whose selection runs from lessonMin to
// lessonMax (0-based, inclusive) of the lesson order.
LessonContext lessonContext(std::string_view lesson, int64_t lessonMin, int64_t lessonMax,
                            std::u32string_view lessonOrder);

// Up to four characters to drill, worst first: those under 90 % right.
std::u32string weakChars(const Score& score);

// The command line that drills the given characters, quoted for a shell.
std::string drillCommand(const LessonContext& lesson, std::u32string_view chars);

// One slip in words: "H was copied as S 3 times", "5 was missed twice".
std::string slipText(const Confusion& c);

struct ReportStyle {
  bool colour = false;  // ANSI colours (the caller checks the terminal and NO_COLOR)
  int width = 72;       // columns of the aligned key and copy
  size_t slips = 8;     // how many of the most frequent slips to name
};

// The whole report: aligned key and copy with marks, totals, the table of
// characters, the most frequent slips and the verdict. Requires sent > 0.
std::string formatReport(const Score& score, const LessonContext& lesson, const ReportStyle& style);

}  // namespace kc
