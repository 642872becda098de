#include <gtest/gtest.h>

#include "score/progressView.h"

namespace kc {
namespace {

TEST(FormatProgress, SessionsAndCharacterTrends) {
  const std::vector<SessionLine> sessions = {
      {.id = 1, .at = "2026-12-01 10:00:00", .lesson = "5", .wpm = 20, .sent = 50, .right = 40},
      {.id = 2, .at = "2026-12-02 10:00:00", .lesson = "5", .sent = 50, .right = 49},
  };
  const std::vector<CharHistory> chars = {
      {U'K', {{10, 10}, {10, 10}}, 20, 20},
      {U'{', {{0, 10}, {9, 10}}, 9, 20},
  };
  EXPECT_EQ(formatProgress(sessions, chars, "5"),
            "Sessions for lesson 5, oldest first:\n"
            "  Date and time        Lesson   WPM      Right  Accuracy\n"
            "  2026-12-01 10:00:00  5         20      40/50    80.0 %\n"
            "  2026-12-02 10:00:00  5          -      49/50    98.0 %\n"
            "\n"
            "Accuracy of the last 2 sessions: ▆▇\n"
            "\n"
            "Characters over their last sessions, weakest first (one bar per session):\n"
            "  <BT>    45.0 %  ▁▇\n"
            "  K      100.0 %  ██\n");
  EXPECT_EQ(formatProgress({}, {}, "7"),
            "No scored copies yet for lesson 7. Score one with: keyclacker -score=COPY -key=KEY\n");
}

}  // namespace
}  // namespace kc
