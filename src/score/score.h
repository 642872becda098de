// Scoring a copy: the tally of every character sent, the slips a learner
// makes most, and the rule for moving to the next lesson.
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

enum class Slip : uint8_t { kCopiedAs, kMissed, kAdded, kSwapped };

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
  int missing = 0;                    // of them not copied at all
  int extra = 0;                      // characters copied that were never sent
  std::vector<CharTally> chars;       // every character sent, worst first
  std::vector<Confusion> confusions;  // most frequent first
};

// Aligns the two symbol sequences and counts. An empty copy scores 0 right.
Score scoreCopy(std::u32string_view key, std::u32string_view copy);

// The characters the accuracy counts as right: those copied right less the
// extra ones, never below 0. Accuracy = 1 - (wrong + missing + extra) /
// sent, where wrong (copied as another, or swapped) and missing make up what
// was sent but not copied right; a copy padded with characters never sent
// does not pass.
int64_t creditedRight(int64_t right, int64_t extra);
int64_t creditedRight(const Score& score);

// The Koch rule: an accuracy of at least 90 % moves the learner on. Counted
// in whole characters, so 899 of 1000 is not enough and 900 is. Requires
// sent > 0.
bool readyForNext(int64_t right, int64_t sent);

// Percentage with one decimal, rounded down so that 89.96 % shows as 89.9.
std::string percentText(int64_t right, int64_t sent);

// Up to four characters to drill, worst first: those under 90 % right.
std::u32string weakChars(const Score& score);

// One slip in words: "H was copied as S 3 times", "5 was missed twice".
std::string slipText(const Confusion& c);

}  // namespace kc
