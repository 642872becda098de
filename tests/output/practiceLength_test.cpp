// The cut at -minutes: the text lasts at least that long, and would not
// without its last item; a shorter text is kept whole with a note.
#include "output/practiceLength.h"

#include <gtest/gtest.h>

#include <sstream>

#include "audio/timing.h"
#include "output/output.h"

namespace kc {
namespace {

// Repeats an item followed by a blank; repeated("PARIS", 60) is 60 standard words, three minutes
// at 20 wpm, so a one-minute cut must shorten it.
std::string repeated(const std::string& item, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += item + " ";
  return text;
}

TEST(CutToMinutes, LastsAtLeastTheMinutesAndNoItemMore) {
  struct Row {
    const char* name;
    std::string text;
    int64_t wpm, farnsworth, minutes;
  };
  const Row rows[] = {
      {.name = "words with inner gaps",
       .text = repeated("PARIS", 60),
       .wpm = 20,
       .farnsworth = 0,
       .minutes = 1},
      {.name = "farnsworth stretches the gaps",
       .text = repeated("KMRSU", 80),
       .wpm = 25,
       .farnsworth = 10,
       .minutes = 2},
      {.name = "groups of one",
       .text = repeated("E", 900),
       .wpm = 5,
       .farnsworth = 0,
       .minutes = 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Settings s;
    s.wpm = row.wpm;
    s.farnsworth = row.farnsworth;
    s.minutes = row.minutes;
    std::ostringstream notes;
    // The cut must be a strict prefix of the text and add no note, because the text runs longer
    // than the minutes.
    const std::string cut = cutToMinutes(row.text, s, notes);
    EXPECT_EQ(notes.str(), "");
    ASSERT_LT(cut.size(), row.text.size());
    EXPECT_EQ(row.text.rfind(cut, 0), 0u);
    // Gaps are timed at the Farnsworth speed when one is set, otherwise at the character speed,
    // matching what the cut is measured against.
    const Timing timing =
        morseTiming(static_cast<double>(row.wpm),
                    static_cast<double>(row.farnsworth > 0 ? row.farnsworth : row.wpm));
    const double seconds = static_cast<double>(row.minutes) * 60;
    EXPECT_GE(keyedSeconds(renderText(cut, false), timing), seconds);
    // For this to drop exactly one item, the cut must end without a trailing blank; text up to and
    // including its last blank then falls short of the minutes.
    const std::string shorter = cut.substr(0, cut.find_last_of(' ') + 1);
    EXPECT_LT(keyedSeconds(renderText(shorter, false), timing), seconds);
  }
}

// Ten PARIS at 20 wpm last half a minute, under the one asked for, so the text comes back whole
// and the note gives its length.
TEST(CutToMinutes, ShortTextIsKeptWithANote) {
  Settings s;
  s.wpm = 20;
  s.minutes = 1;
  std::ostringstream notes;
  const std::string text = repeated("PARIS", 10);
  EXPECT_EQ(cutToMinutes(text, s, notes), text);
  EXPECT_EQ(notes.str(),
            "Note: the text lasts only 0.5 minutes; raise -num for a longer session.\n");
}

}  // namespace
}  // namespace kc
