// Morse timing: PARIS and the Farnsworth stretch, the length of a text as
// keyed, and where a session of a given length ends.
#include "audio/timing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace kc {
namespace {

std::string repeated(std::string_view word, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::string(word) + " ";
  return text;
}

TEST(Timing, ParisTakesExactlyAMinutePerEffectiveWord) {
  struct Case {
    const char* name;
    double wpm, effective;
    double dot;  // seconds, 1.2 / wpm
  };
  const Case cases[] = {
      {.name = "20 wpm plain", .wpm = 20, .effective = 20, .dot = 0.06},
      {.name = "25 wpm at 4 effective", .wpm = 25, .effective = 4, .dot = 0.048},
      {.name = "18 at 10", .wpm = 18, .effective = 10, .dot = 1.2 / 18},
      {.name = "15 at 14", .wpm = 15, .effective = 14, .dot = 0.08},
      {.name = "40 wpm plain", .wpm = 40, .effective = 40, .dot = 0.03},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Timing timing = morseTiming(c.wpm, c.effective);
    EXPECT_DOUBLE_EQ(timing.dot, c.dot);
    // One PARIS and its word gap is a minute divided by the effective speed;
    // a hundred of them add up without error.
    EXPECT_NEAR(keyedSeconds("PARIS", timing), 60 / c.effective, 1e-9);
    EXPECT_NEAR(keyedSeconds(repeated("PARIS", 100), timing), 100 * 60 / c.effective, 1e-7);
    if (c.wpm == c.effective) {
      EXPECT_DOUBLE_EQ(timing.spacing, timing.dot);
    } else {
      EXPECT_GT(timing.spacing, timing.dot);
    }
  }
}

TEST(Timing, LengthsOfTextsInDots) {
  // At 20 wpm with no stretch a dot is 60 ms, so lengths are counted in dots:
  // E is 1, T 3, a gap inside a character 1, between characters 3, between
  // words 7, and every text closes with a word gap.
  struct Case {
    const char* name;
    std::string text;
    double dots;
    double extraMs = 0;
  };
  const Case cases[] = {
      {.name = "empty", .text = "", .dots = 0},
      {.name = "only space", .text = " \n ", .dots = 0},
      {.name = "one dot", .text = "E", .dots = 1 + 7},
      {.name = "A", .text = "A", .dots = 1 + 1 + 3 + 7},
      {.name = "two characters", .text = "EE", .dots = 1 + 3 + 1 + 7},
      {.name = "two words", .text = "E E", .dots = 1 + 7 + 1 + 7},
      {.name = "space runs are one gap", .text = "E \n\t E ", .dots = 1 + 7 + 1 + 7},
      {.name = "prosign has no inner character gap",
       .text = "<SK>",
       .dots = 3 * 1 + 3 + 1 + 3 + 5 + 7},
      {.name = "SK as letters", .text = "SK", .dots = (3 + 2) + 3 + (3 + 1 + 1 + 1 + 3) + 7},
      {.name = "pause adds its time", .text = "E |S250 E", .dots = 1 + 7 + 1 + 7, .extraMs = 250},
      {.name = "pause alone", .text = "|S1000", .dots = 0, .extraMs = 1000},
      {.name = "unkeyable passed over", .text = "E#", .dots = 1 + 7},
  };
  const Timing timing = morseTiming(20, 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(keyedSeconds(c.text, timing), c.dots * 0.06 + c.extraMs / 1000, 1e-12);
  }
}

TEST(Timing, FarnsworthStretchesOnlyTheGapsBetweenCharacters) {
  const Timing timing = morseTiming(25, 4);
  // "EE E": two dots of tone at character speed; one character gap and one
  // word gap at the stretched unit, then the closing word gap.
  EXPECT_NEAR(keyedSeconds("EE E", timing), 3 * timing.dot + (3 + 7 + 7) * timing.spacing, 1e-12);
  // Inside a character the gap stays one dot.
  EXPECT_NEAR(keyedSeconds("I", timing), 3 * timing.dot + 7 * timing.spacing, 1e-12);
}

TEST(Timing, SampleTimesComeFromExactTimeWithoutDrift) {
  // 40 wpm at 22050 Hz: a dot is 661.5 samples, so adding rounded element
  // lengths would drift by half a sample at every dot.
  const Timing timing = morseTiming(40, 40);
  KeyClock clock;
  clock.dots = 50 * 1000;  // a thousand PARIS of dots
  EXPECT_EQ(clock.sample(timing, 22050), 1000 * 1.5 * 22050);
  clock.dots = 1;
  EXPECT_EQ(clock.sample(timing, 22050), 662);  // nearest sample of 661.5
}

TEST(Timing, SessionsCutAtTheEndOfAWord) {
  // At 20 wpm "EEEEE" lasts 5 + 4 * 3 + 7 = 24 dots, 1.44 s; each further
  // "EEEEE " adds the same.
  const Timing timing = morseTiming(20, 20);
  const std::string text = "EEEEE EEEEE  EEEEE\n|S500 EEEEE";
  struct Case {
    const char* name;
    double seconds;
    std::string kept;
  };
  const Case cases[] = {
      {.name = "nothing asked keeps the first word", .seconds = 0, .kept = "EEEEE"},
      {.name = "just under one word", .seconds = 1.44 - 1e-9, .kept = "EEEEE"},
      {.name = "just over one word", .seconds = 1.45, .kept = "EEEEE EEEEE"},
      {.name = "three words", .seconds = 4.32 - 1e-9, .kept = "EEEEE EEEEE  EEEEE"},
      {.name = "the pause is an item", .seconds = 4.33, .kept = "EEEEE EEEEE  EEEEE\n|S500"},
      {.name = "last word", .seconds = 4.9, .kept = text},
      {.name = "longer than the text", .seconds = 600, .kept = text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t cut = cutAtSeconds(text, timing, c.seconds);
    EXPECT_EQ(text.substr(0, cut), c.kept);
    if (cut < text.size()) {
      EXPECT_GE(keyedSeconds(text.substr(0, cut), timing), c.seconds - 1e-9);
    }
  }
}

TEST(Timing, CutTextLastsWhatItWillBeKeyedAs) {
  const Timing timing = morseTiming(25, 4);
  const std::string text = repeated("CQ <BT> Ø1 ÄB?", 40);
  for (double minutes : {0.5, 1.0, 2.5}) {
    SCOPED_TRACE(minutes);
    const size_t cut = cutAtSeconds(text, timing, minutes * 60);
    const std::string kept = text.substr(0, cut);
    const std::string shorter = kept.substr(0, kept.find_last_of(' '));
    EXPECT_GE(keyedSeconds(kept, timing), minutes * 60);
    EXPECT_LT(keyedSeconds(shorter, timing), minutes * 60);
  }
}

// A cut asked for exactly a word's length keeps that word and no more,
// with the gaps inside its characters counted: PARIS has nine of them, so
// a count that forgot them would find the first word short (E would not
// tell, having none).
TEST(Timing, CutAtExactlyAWordsLength) {
  struct Row {
    const char* name;
    double wpm, effective;
    std::string text;
    int words;      // the cut is asked for the length of this many words
    double excess;  // seconds added to that length
    std::string kept;
  };
  const std::string paris = "PARIS PARIS PARIS";
  const Row rows[] = {
      {.name = "one word",
       .wpm = 20,
       .effective = 20,
       .text = paris,
       .words = 1,
       .excess = 0,
       .kept = "PARIS"},
      {.name = "two words",
       .wpm = 20,
       .effective = 20,
       .text = paris,
       .words = 2,
       .excess = 0,
       .kept = "PARIS PARIS"},
      {.name = "a hair over one word",
       .wpm = 20,
       .effective = 20,
       .text = paris,
       .words = 1,
       .excess = 1e-6,
       .kept = "PARIS PARIS"},
      {.name = "Farnsworth, one word",
       .wpm = 25,
       .effective = 10,
       .text = paris,
       .words = 1,
       .excess = 0,
       .kept = "PARIS"},
      {.name = "a prosign's letters run together",
       .wpm = 20,
       .effective = 20,
       .text = "<SK> <SK> <SK>",
       .words = 2,
       .excess = 0,
       .kept = "<SK> <SK>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Timing timing = morseTiming(row.wpm, row.effective);
    const std::string words = row.text.substr(0, row.text.find(' ') * row.words + row.words - 1);
    const double seconds = keyedSeconds(words, timing) + row.excess;
    EXPECT_EQ(row.text.substr(0, cutAtSeconds(row.text, timing, seconds)), row.kept);
  }
  // PARIS is the standard word: 50 units, 3 s at 20 wpm.
  EXPECT_NEAR(keyedSeconds("PARIS", morseTiming(20, 20)), 3.0, 1e-12);
}

}  // namespace
}  // namespace kc
