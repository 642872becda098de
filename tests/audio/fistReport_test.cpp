// The fist report on recordings keyed with known timing.
#include "audio/fistReport.h"

#include <gtest/gtest.h>

#include "support/fistSignal.h"

namespace kc {
namespace {

using testing::Fist;

// Keys the text with the given fist into samples, decodes them at the fist's own sample rate and
// reports on the decoded result; a non-empty key is the text that was meant, against which
// characters that ran together or came apart are named.
FistReport reportOn(const std::string& keyed, const Fist& fist, const std::string& key = {}) {
  const std::vector<float> samples = testing::keyFist(keyed, fist);
  return fistReport(decodeSamples(samples, fist.sampleRate, "t"), key);
}

// The timing the recording was keyed with comes back within a tenth of a
// dot, whatever the speed and however far from the standard.
TEST(FistReport, MeasuresTheTimingKeyed) {
  // Each check compares with the row's own fist, so any field a row leaves out is tested at its
  // default.
  struct Row {
    const char* name;
    Fist fist;
  };
  const Row rows[] = {
      {.name = "standard at 20 wpm", .fist = {.wpm = 20}},
      {.name = "long dashes, tight gaps",
       .fist = {.wpm = 15,
                .dashDots = 3.6,
                .insideDots = 0.8,
                .characterUnits = 2.4,
                .wordUnits = 5.5}},
      {.name = "short dashes, wide gaps",
       .fist =
           {.wpm = 28, .dashDots = 2.5, .insideDots = 1.3, .characterUnits = 4, .wordUnits = 9}},
      {.name = "at 40 wpm", .fist = {.wpm = 40, .dashDots = 3.3, .characterUnits = 3.5}},
  };
  // The text holds 52 dashes and 13 words, so 12 word gaps, and mixes letters, figures and a
  // prosign.
  const std::string text = "CQ CQ DE W1AW PSE QSL VIA BURO TNX FER QSO 73 <SK>";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const FistReport r = reportOn(text, row.fist);
    // Lengths are in dots, so the same tenth-of-a-dot bound holds at 15 wpm and at 40.
    EXPECT_NEAR(r.wpm, row.fist.wpm, 0.2);
    EXPECT_NEAR(r.dot.mean, 1, 0.1);
    EXPECT_NEAR(r.dash.mean, row.fist.dashDots, 0.1);
    EXPECT_NEAR(r.inside.mean, row.fist.insideDots, 0.1);
    EXPECT_NEAR(r.character.mean, row.fist.characterUnits, 0.1);
    EXPECT_NEAR(r.word.mean, row.fist.wordUnits, 0.1);
    // Keyed without jitter, every dash has the same length and the spread stays near zero.
    EXPECT_LT(r.dash.spread, 0.1);
    EXPECT_EQ(r.dash.count, 52u);
    EXPECT_EQ(r.word.count, 12u);
  }
}

TEST(FistReport, SpreadFollowsAnUnevenHand) {
  // Only the jitter differs between the two recordings, so any difference in spread comes from the
  // uneven hand.
  const FistReport steady = reportOn("PARIS PARIS PARIS PARIS", {.wpm = 20});
  const FistReport uneven = reportOn("PARIS PARIS PARIS PARIS", {.wpm = 20, .jitter = 0.2});
  EXPECT_LT(steady.dash.spread, 0.05);
  // Uniform in +-20 % of 3 dots: 0.6 / sqrt(3) = 0.35 dots.
  EXPECT_NEAR(uneven.dash.spread, 0.35, 0.12);
}

// The report text is compared whole: the timing table with the standard in brackets, then the
// fault furthest from it or a note that the timing is close.
TEST(FistReport, NamesFaultsAndGivesOneSentence) {
  struct Row {
    const char* name;
    std::string keyed, key;
    Fist fist;
    std::string text;
  };
  // In the second row the key expects A N and I: A .- and N -. keyed without their character gap
  // make .--., read as P, and I .. keyed with one makes E E.
  const Row rows[] = {
      {.name = "short dashes",
       .keyed = "QQQ QQQ",
       .key = "",
       .fist = {.wpm = 20, .dashDots = 2.0},
       .text = "Speed: 20 wpm in the characters, 25 wpm overall.\n"
               "Dash:                   2.0 dots, spread 0.0 (3.0 is the standard)\n"
               "Gap inside characters:  1.0 dots, spread 0.0 (1.0)\n"
               "Gap between characters: 3.0 dots, spread 0.0 (3.0)\n"
               "Gap between words:      7.0 dots, spread 0.0 (7.0)\n"
               "Furthest off: your dash in Q is 2.0 dots.\n"
               "Hold your dashes longer (yours average 2.0 dots, 3.0 is the standard).\n"},
      {.name = "characters run together and split",
       .keyed = "P EE TEST",
       .key = "AN I TEST",
       .fist = {.wpm = 18},
       .text = "Speed: 18 wpm in the characters, 18 wpm overall.\n"
               "Dash:                   3.0 dots, spread 0.0 (3.0 is the standard)\n"
               "Gap inside characters:  1.0 dots, spread 0.0 (1.0)\n"
               "Gap between characters: 3.0 dots, spread 0.0 (3.0)\n"
               "Gap between words:      7.0 dots, spread 0.0 (7.0)\n"
               "Ran together: A N ran together into P.\n"
               "Came apart: I came apart into E E.\n"
               "Your timing is close to the standard: keep it that steady as you speed up.\n"},
      {.name = "wide words",
       .keyed = "AB CD EF GH",
       .key = "",
       .fist = {.wpm = 25, .wordUnits = 12},
       .text = "Speed: 25 wpm in the characters, 21 wpm overall.\n"
               "Dash:                   3.0 dots, spread 0.0 (3.0 is the standard)\n"
               "Gap inside characters:  1.0 dots, spread 0.0 (1.0)\n"
               "Gap between characters: 3.0 dots, spread 0.0 (3.0)\n"
               "Gap between words:      12.0 dots, spread 0.0 (7.0)\n"
               "Close up the space between words (yours average 12.0 dots, 7.0 is the "
               "standard).\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row's fist keys every element of a kind at one length, so each spread prints as 0.0.
    EXPECT_EQ(fistReportText(reportOn(row.keyed, row.fist, row.key)), row.text);
  }
}

}  // namespace
}  // namespace kc
