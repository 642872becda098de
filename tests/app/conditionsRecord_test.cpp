// Band conditions in the progress file: the summary a learner reads, and
// the -progress section that sets accuracy against them, from a file
// written as practice runs and scored copies write it.
#include "app/conditionsRecord.h"

#include <gtest/gtest.h>

#include "score/scoreRun.h"
#include "score/symbols.h"
#include "support/testRun.h"

namespace kc {
namespace {

using testing::TempDir;

// Checks that conditionsSummary writes each set field in a fixed order (snr, qsb, qrm, qrn, fist,
// wpmSpread, toneSpread), joined by ", ", leaves out fields that are not set, and gives an empty
// string for default conditions.
TEST(ConditionsRecord, SummaryNamesEachConditionSet) {
  struct Case {
    const char* name;
    Conditions conditions;
    std::string summary;
  };
  Conditions noise;
  noise.snrDb = -2.5;
  noise.bandwidth = 250;
  // all starts as a copy of noise and then overwrites snr and bandwidth, so only the new 6 dB in
  // 500 Hz may appear in its summary.
  Conditions all = noise;
  all.snrDb = 6;
  all.bandwidth = 500;
  all.fadeDepthDb = 10;
  all.fadeRateHz = 0.3;
  all.stations = 2;
  all.crashesPerMinute = 20;
  all.fistPercent = 10;
  all.wpmSpreadPercent = 5;
  all.toneSpreadHz = 40;
  Conditions fist;
  fist.fistPercent = 12;
  const Case cases[] = {
      {.name = "none", .conditions = Conditions{}, .summary = ""},
      {.name = "noise", .conditions = noise, .summary = "snr -2.5 dB in 250 Hz"},
      {.name = "fist alone", .conditions = fist, .summary = "fist 12%"},
      {.name = "everything",
       .conditions = all,
       .summary = "snr 6 dB in 500 Hz, qsb 10 dB at 0.3/s, qrm 2, qrn 20/min, fist 10%, "
                  "wpmSpread 5%, toneSpread 40 Hz"},
  };
  for (const Case& c : cases) {
    // Names the failing case in gtest's output, since all cases share one assertion.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(conditionsSummary(c.conditions), c.summary);
  }
}

// A practice text keyed under the conditions, then a scored copy of it.
void practiseAndScore(const std::string& path, const std::string& text, const Conditions& c,
                      const std::string& at, int sent, int right, const std::string& lesson = "",
                      bool sending = false) {
  // The practice write and the scored session carry the same timestamp, which is the date the
  // report prints for the copy.
  PracticeRecord practice;
  practice.at = at;
  // The callback gets the store and the text's hash, and stores the conditions under that hash.
  recordPracticeText(
      path, false, text, practice, true, {},
      [&](ProgressStore& store, const std::string& hash) { recordConditions(store, hash, c); });
  SessionRecord session;
  session.at = at;
  // The scored copy reaches the stored conditions only through this hash, so it is built from the
  // same text the practice record keyed.
  session.keyHash = symbolHash(toSymbols(text, "key", true));
  session.sent = sent;
  session.right = right;
  session.lesson = lesson;
  session.sending = sending;
  // Opens the file again after the practice write, so the session lands in the same store.
  ProgressStore::openForWriting(path, false).recordSession(session);
}

TEST(ConditionsRecord, ProgressSetsAccuracyAgainstTheSignal) {
  TempDir dir;
  const std::string path = dir.file("progress.db");
  // A store with no scored copies gives an empty report, not even the header.
  EXPECT_EQ(conditionsReport(path), "");
  Conditions weak, strong, faded;
  weak.snrDb = 3;
  strong.snrDb = 15;
  faded.fadeDepthDb = 20;
  // Accuracy is right over sent, so 6 of 10 prints as 60.0 %.
  practiseAndScore(path, "KMURE SNAPT", weak, "2026-12-01 10:00:00", 10, 6);
  practiseAndScore(path, "LWIJZ FOYVG", faded, "2026-12-02 10:00:00", 10, 9);
  practiseAndScore(path, "QHBCD XKMUR", strong, "2026-12-03 10:00:00", 10, 10);
  // A text keyed clean is no part of this section, nor is a recording of
  // the learner sending a text that was keyed under conditions.
  practiseAndScore(path, "ESNAP TLWIJ", Conditions{}, "2026-12-04 10:00:00", 10, 7);
  // sending is true here, so this weak-signal session is left out despite matching conditions.
  practiseAndScore(path, "RSEKR KRMUE", weak, "2026-12-05 10:00:00", 10, 4, "", true);
  // Rows sort by signal, not date: snr 15 comes before snr 3, and the faded copy, with no snr set,
  // comes last. The expected text shows 500 Hz and 0.3/s where the test set neither.
  EXPECT_EQ(conditionsReport(path),
            "\nScored copies keyed under band conditions, strongest signal first:\n"
            "  Date and time        Accuracy  Conditions\n"
            "  2026-12-03 10:00:00   100.0 %  snr 15 dB in 500 Hz\n"
            "  2026-12-01 10:00:00    60.0 %  snr 3 dB in 500 Hz\n"
            "  2026-12-02 10:00:00    90.0 %  qsb 20 dB at 0.3/s\n");
}

TEST(ConditionsRecord, ProgressForALessonShowsOnlyItsCopies) {
  TempDir dir;
  const std::string path = dir.file("progress.db");
  Conditions snr3, snr6, snr9, snr12;
  snr3.snrDb = 3;
  snr6.snrDb = 6;
  snr9.snrDb = 9;
  snr12.snrDb = 12;
  // Lesson labels are "2", "3", "2:6" and "7"; each session's snr rises with its date, so an
  // unfiltered report lists them newest first.
  practiseAndScore(path, "KMURE SNAPT", snr3, "2026-12-01 10:00:00", 10, 6, "2");
  practiseAndScore(path, "LWIJZ FOYVG", snr6, "2026-12-02 10:00:00", 10, 7, "3");
  practiseAndScore(path, "QHBCD XKMUR", snr9, "2026-12-03 10:00:00", 10, 8, "2:6");
  practiseAndScore(path, "ESNAP TLWIJ", snr12, "2026-12-04 10:00:00", 10, 9, "7");
  const std::string head =
      "\nScored copies keyed under band conditions, strongest signal first:\n"
      "  Date and time        Accuracy  Conditions\n";
  const std::string line3 = "  2026-12-01 10:00:00    60.0 %  snr 3 dB in 500 Hz\n";
  const std::string line6 = "  2026-12-02 10:00:00    70.0 %  snr 6 dB in 500 Hz\n";
  const std::string line9 = "  2026-12-03 10:00:00    80.0 %  snr 9 dB in 500 Hz\n";
  const std::string line12 = "  2026-12-04 10:00:00    90.0 %  snr 12 dB in 500 Hz\n";
  struct Case {
    const char* name;
    std::optional<LessonSelection> lesson;  // min and max 0-based, as set-up reads them
    std::string report;
  };
  // "2:6" counts as lesson 6 (index 5), so selecting 2 keeps only the "2" copy, range 3:6 keeps
  // "3" and "2:6" but not "7", and a lesson with no copies gives an empty report.
  const Case cases[] = {
      {.name = "every lesson",
       .lesson = std::nullopt,
       .report = head + line12 + line9 + line6 + line3},
      {.name = "one lesson", .lesson = LessonSelection{"2", 1, 1}, .report = head + line3},
      // A session of a range counts as its last lesson.
      {.name = "range", .lesson = LessonSelection{"3:6", 2, 5}, .report = head + line9 + line6},
      {.name = "range's end", .lesson = LessonSelection{"6", 5, 5}, .report = head + line9},
      {.name = "no copies", .lesson = LessonSelection{"9", 8, 8}, .report = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // lessonFilter turns a missing selection into no filtering, the "every lesson" case.
    EXPECT_EQ(conditionsReport(path, lessonFilter(c.lesson)), c.report);
  }
}

}  // namespace
}  // namespace kc
