// The sender's own timing, learnt from the marks themselves: around each
// mark, the lengths of the nearby marks fall into dots and dashes and the
// gaps into those inside a character, between characters and between words.
// Each split is taken from the sender's local clusters, never from the
// standard, so that a drifting speed, a Farnsworth spacing or a fist with
// its own rhythm is read as it was keyed.
#pragma once

#include <vector>

#include "audio/keyingDetector.h"

namespace kc {

// Lengths in seconds around one mark.
struct LocalTiming {
  double dot = 0;
  double dash = 0;
  double markSplit = 0;     // a mark at least this long is a dash
  double insideSplit = 0;   // a gap at least this long ends a character
  double wordSplit = 0;     // a gap at least this long ends a word
  double insideGap = 0;     // the typical gap inside a character
  double characterGap = 0;  // and between characters
};

// The dot of the whole recording, 0 for no marks.
double overallDot(const std::vector<KeyMark>& marks);

// The timing around each mark, one per mark (empty for no marks).
std::vector<LocalTiming> localTimings(const std::vector<KeyMark>& marks);

}  // namespace kc
