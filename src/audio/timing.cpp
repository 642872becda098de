/*
 * Derives dot and spacing lengths from the two speeds and counts time as dots, spacing units and
 * pause milliseconds. Spacer adds the gaps around characters, and KeySchedule yields each tone
 * span in order; keyedSeconds and cutAtSeconds walk a text with them.
 */
#include "audio/timing.h"

#include <cmath>

namespace kc {
namespace {

// PARIS with its closing word gap is 50 dots: 31 of tone and the gaps
// inside characters, 19 of gaps between characters (4 x 3) and the word
// gap (7).
constexpr double kParisDots = 50;
constexpr double kParisCharacterDots = 31;
constexpr double kParisSpacingDots = 19;

constexpr int64_t kCharacterGap = 3;
constexpr int64_t kWordGap = 7;

}  // namespace

Timing morseTiming(double wpm, double effectiveWpm) {
  Timing timing;
  // At 20 wpm a dot is 60 / 1000 = 0.06 s.
  timing.dot = 60.0 / (kParisDots * wpm);
  // At 20 and 10 wpm: (6 - 1.86) / 19 ≈ 0.218 s; with equal speeds the spacing equals the dot.
  timing.spacing = (60.0 / effectiveWpm - kParisCharacterDots * timing.dot) / kParisSpacingDots;
  return timing;
}

double KeyClock::seconds(const Timing& timing) const {
  return static_cast<double>(dots) * timing.dot + static_cast<double>(spacings) * timing.spacing +
         static_cast<double>(pauseMs) / 1000.0;
}

int64_t KeyClock::sample(const Timing& timing, int sampleRate) const {
  return std::llround(seconds(timing) * sampleRate);
}

void Spacer::startSymbol() {
  // No gap comes before the first character, so leading blanks add no time; pauses still do.
  if (keyed_) clock_.spacings += gap_ == Gap::kWord ? kWordGap : kCharacterGap;
  keyed_ = true;
  gap_ = Gap::kCharacter;
}

void Spacer::finish() {
  if (keyed_) clock_.spacings += kWordGap;
  gap_ = Gap::kNone;
  keyed_ = false;
}

bool KeySchedule::next(ToneSpan& span) {
  while (!inSymbol_) {
    if (!reader_.next(item_)) {
      // Guarded so that repeated calls after the end add the closing gap only once.
      if (!finished_) spacer_.finish();
      finished_ = true;
      return false;
    }
    switch (item_.kind) {
      case KeyItem::Kind::kWordGap:
        spacer_.wordGap();
        break;
      case KeyItem::Kind::kPause:
        spacer_.pause(item_.pauseMs);
        break;
      case KeyItem::Kind::kSymbol:
        spacer_.startSymbol();
        inSymbol_ = true;
        element_ = 0;
        break;
      case KeyItem::Kind::kUnkeyable:
        break;
    }
  }
  if (element_ > 0) spacer_.addDots(1);  // the gap inside the character
  span.start = spacer_.clock();
  spacer_.addDots(item_.code[element_] == '-' ? 3 : 1);
  span.end = spacer_.clock();
  // Once the code is used up, the next call reads the next item.
  if (++element_ == item_.code.size()) inSymbol_ = false;
  return true;
}

double keyedSeconds(std::string_view text, const Timing& timing) {
  KeySchedule schedule(text);
  ToneSpan span;
  while (schedule.next(span)) {
  }
  return schedule.end().seconds(timing);
}

size_t cutAtSeconds(std::string_view text, const Timing& timing, double seconds) {
  KeyReader reader(text);
  KeyItem item;
  Spacer spacer;
  bool inWord = false;
  // The text up to the end of a word lasts as long as the clock there plus
  // the closing word gap.
  auto lastsLongEnough = [&] {
    // Works on a copy, so the real clock is not closed.
    Spacer closed = spacer;
    closed.finish();
    return closed.clock().seconds(timing) >= seconds;
  };
  while (reader.next(item)) {
    if (item.kind == KeyItem::Kind::kWordGap) {
      // Cuts where the gap begins, keeping the word that ended there.
      if (inWord && lastsLongEnough()) return item.begin;
      inWord = false;
      spacer.wordGap();
      continue;
    }
    inWord = true;
    if (item.kind == KeyItem::Kind::kPause) spacer.pause(item.pauseMs);
    if (item.kind != KeyItem::Kind::kSymbol) continue;
    spacer.startSymbol();
    for (size_t i = 0; i < item.code.size(); ++i) {
      // Adds the same dots as KeySchedule: the one-dot gap before every element but the first,
      // plus the element itself.
      spacer.addDots((i > 0 ? 1 : 0) + (item.code[i] == '-' ? 3 : 1));
    }
  }
  // No word ends late enough, so the whole text is kept.
  return text.size();
}

}  // namespace kc
