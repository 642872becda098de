// Morse timing: the PARIS standard for the characters, the Farnsworth
// stretch of the gaps between characters and words, and the walk of a text
// as keyed, in exact time and in whole samples. Sample positions come from
// the exact time since the start, never from adding rounded lengths, so a
// long file does not drift.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "audio/morseCode.h"

namespace kc {

// Lengths in seconds. A dot, a dash (3 dots) and the gap inside a character
// (1 dot) follow the character speed; the gaps between characters (3 units)
// and between words (7 units) use the spacing unit, which the Farnsworth
// stretch makes longer than a dot.
struct Timing {
  double dot = 0;
  double spacing = 0;
};

// Timing for characters at wpm and an effective speed of effectiveWpm by
// PARIS (50 dots a word, 19 of them spacing): dot = 1.2 / wpm, and the
// spacing unit such that PARIS takes exactly 60 / effectiveWpm seconds.
// Requires 0 < effectiveWpm <= wpm.
Timing morseTiming(double wpm, double effectiveWpm);

// A time as counts of its parts, so that the seconds are one product each
// and long texts add no rounding error.
struct KeyClock {
  int64_t dots = 0;
  int64_t spacings = 0;
  uint64_t pauseMs = 0;
  double seconds(const Timing& timing) const;
  // The nearest sample to this time at the given rate.
  int64_t sample(const Timing& timing, int sampleRate) const;
};

// One key-down stretch: the tone sounds from start up to end (exact times).
struct ToneSpan {
  KeyClock start, end;
};

// The gaps between keyed characters: a character gap between neighbours, a
// word gap where white space came between them, pauses where they stand,
// and a closing word gap after the last character, so that the audio does
// not stop hard on the last element.
class Spacer {
 public:
  void wordGap() { gap_ = keyed_ ? Gap::kWord : Gap::kNone; }
  void pause(uint64_t ms) { clock_.pauseMs += ms; }
  // Moves the clock past the gap that precedes a character.
  void startSymbol();
  void addDots(int64_t n) { clock_.dots += n; }
  // Moves the clock past the closing gap; once, at the end.
  void finish();
  bool keyed() const { return keyed_; }
  const KeyClock& clock() const { return clock_; }

 private:
  enum class Gap { kNone, kCharacter, kWord };
  bool keyed_ = false;  // a character has sounded
  Gap gap_ = Gap::kNone;
  KeyClock clock_;
};

// Walks a text as keyed: its tone spans in order, then the end of the
// audio. Unkeyable characters are passed over; callers refuse them first
// with unkeyableChars.
class KeySchedule {
 public:
  explicit KeySchedule(std::string_view text) : reader_(text) {}
  // The next tone span; false when the text is done.
  bool next(ToneSpan& span);
  // The end of the audio; complete once next has returned false.
  const KeyClock& end() const { return spacer_.clock(); }

 private:
  KeyReader reader_;
  KeyItem item_;
  size_t element_ = 0;  // next element of item_.code
  bool inSymbol_ = false;
  bool finished_ = false;
  Spacer spacer_;
};

// Seconds the text lasts as keyed, including the closing word gap.
double keyedSeconds(std::string_view text, const Timing& timing);

// The length of the text's leading part that lasts at least the given
// number of seconds as keyed, ending at the end of an item (a word, a
// group, a prosign or a pause); the whole text when it is shorter.
size_t cutAtSeconds(std::string_view text, const Timing& timing, double seconds);

}  // namespace kc
