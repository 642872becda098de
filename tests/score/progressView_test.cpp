/*
 * Checks the text of the progress view against hand-built SessionLine and CharHistory values,
 * comparing whole output strings or one cut-out line. formatProgress gives the session table, the
 * accuracy trend and the per-character bars for a lesson or a lesson range. formatSending gives
 * its own section for sent recordings, and each bar glyph comes from a fixed accuracy band.
 */
#include <gtest/gtest.h>

#include "score/progressView.h"

namespace kc {
namespace {

TEST(FormatProgress, SessionsAndCharacterTrends) {
  // The second session gives no speeds, so both speed columns show "-". Its accuracy is (49 right
  // - 2 extra) / 50 = 94.0 %, against 40/50 = 80.0 % for the first, and the trend draws these as ▃
  // and ▆.
  const std::vector<SessionLine> sessions = {
      {.id = 1,
       .at = "2026-12-01 10:00:00",
       .lesson = "5",
       .wpm = 20,
       .farnsworth = 15,
       .sent = 50,
       .right = 40},
      {.id = 2, .at = "2026-12-02 10:00:00", .lesson = "5", .sent = 50, .right = 49, .extra = 2},
  };
  // The last two numbers are the totals behind the percentage: 9 of 20 is 45.0 % for "{", which
  // prints as <BT> and comes before K at 100 %.
  const std::vector<CharHistory> chars = {
      {U'K', {{10, 10}, {10, 10}}, 20, 20},
      {U'{', {{0, 10}, {9, 10}}, 9, 20},
  };
  EXPECT_EQ(formatProgress(sessions, chars, "5"),
            "Sessions for lesson 5, oldest first (Eff.: the effective speed):\n"
            "  Date and time        Lesson   WPM  Eff.      Right  Accuracy\n"
            "  2026-12-01 10:00:00  5         20    15      40/50    80.0 %\n"
            "  2026-12-02 10:00:00  5          -     -      49/50    94.0 %\n"
            "\n"
            "Accuracy of the last 2 sessions: ▃▆\n"
            "\n"
            "Characters over their last sessions, weakest first (one bar per session):\n"
            "  <BT>    45.0 %  ▁▅\n"
            "  K      100.0 %  ██\n"
            "\n"
            "Bars: ▁ under 70 %, ▂ 70 %, ▃ 80 %, ▄ 85 %, ▅ 90 % (the pass mark), ▆ 93 %, ▇ 96 %, "
            "█ 100 %.\n");
  // With no sessions only a hint is printed, and it names a single lesson or a range such as 3:6.
  EXPECT_EQ(formatProgress({}, {}, "7"),
            "No scored copies yet for lesson 7. Score one with: keyclacker -score=COPY -key=KEY\n");
  EXPECT_EQ(formatProgress({}, {}, "3:6"),
            "No scored copies yet for lessons 3 to 6. Score one with: keyclacker -score=COPY "
            "-key=KEY\n");
}

TEST(FormatProgress, SendingHasASectionOfItsOwn) {
  // With nothing sent there is no section at all, not even a heading. An empty lesson shows as
  // "-", and 10 right with 1 extra gives 90.0 %.
  EXPECT_EQ(formatSending({}), "");
  EXPECT_EQ(formatSending({{.id = 4,
                            .at = "2026-12-01 10:00:00",
                            .lesson = "12",
                            .wpm = 18,
                            .sent = 40,
                            .right = 38},
                           {.id = 9,
                            .at = "2026-12-02 10:00:00",
                            .lesson = "",
                            .sent = 10,
                            .right = 10,
                            .extra = 1}}),
            "\nSending (recordings of your keying scored against their key), oldest first:\n"
            "  Date and time        Lesson   WPM      Right  Accuracy\n"
            "  2026-12-01 10:00:00  12        18      38/40    95.0 %\n"
            "  2026-12-02 10:00:00  -          -      10/10    90.0 %\n");
}

// Every result from 85.8 % to 99.9 % drew the same bar: the bars spread the
// range a learner works in, and the pass mark starts a bar of its own.
TEST(FormatProgress, BarsTellNearResultsApart) {
  // right is out of 1000 sent, so each pair sits on the two sides of a band edge, such as 699
  // (69.9 %) on ▁ and 700 on ▂.
  const struct {
    int64_t right;
    const char* bar;
  } rows[] = {
      {0, "▁"},   {699, "▁"}, {700, "▂"}, {799, "▂"},  {800, "▃"}, {849, "▃"},
      {850, "▄"}, {858, "▄"}, {899, "▄"}, {900, "▅"},  {929, "▅"}, {930, "▆"},
      {959, "▆"}, {960, "▇"}, {999, "▇"}, {1000, "█"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.right);
    const std::string view = formatProgress(
        {{.id = 1, .at = "t", .lesson = "", .sent = 1000, .right = row.right}}, {}, "");
    const std::string trend = "Accuracy of the last 1 session: ";
    const size_t at = view.find(trend);
    ASSERT_NE(at, std::string::npos) << view;
    // Cuts from the end of the trend label to the end of its line, which leaves just the one bar.
    EXPECT_EQ(view.substr(at + trend.size(), view.find('\n', at) - at - trend.size()), row.bar);
  }
}

}  // namespace
}  // namespace kc
