/*
 * Checks the score report: the aligned key and copy rows with their marks, the accuracy sums, the
 * per-character table, the slips and the verdict that names the next command. A Score comes from
 * scoreCopy on symbols of a key and a copy, and a LessonContext comes from lessonContext over the
 * built-in lesson order. formatReport joins the two. The helpers here cut out the verdict or the
 * first block of rows, so each test compares only the part it is about.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "lessons/lessonChars.h"
#include "score/scoreReport.h"
#include "score/symbols.h"

namespace kc {
namespace {

Score scored(std::string_view key, std::string_view copy) {
  return scoreCopy(toSymbols(key, "key"), toSymbols(copy, "copy"));
}

// A tally in one line: "H 3/1 S2 m0 w0" is H sent 3 times, right once,

// The last line of the report: the drill or the next lesson.
std::string verdict(const Score& s, const LessonContext& lesson) {
  // rfind takes the last "Verdict:". When there is none, the whole report is returned, so a
  // mismatch shows everything.
  const std::string report = formatReport(s, lesson, {});
  const size_t at = report.rfind("Verdict:");
  return at == std::string::npos ? report : report.substr(at);
}

// A key of 200 groups of five and a copy with the given number of groups
// in which the first character was taken for another.
Score withSlips(int slipped) {
  // 200 groups of KMRES make 1000 characters sent, and each slipped group holds one wrong
  // character. So 101 slips give 899/1000 = 89.9 %, 100 give 90.0 % and 200 give 80.0 %.
  std::string key, copy;
  for (int g = 0; g < 200; ++g) {
    key += "KMRES ";
    copy += g < slipped ? "HMRES " : "KMRES ";
  }
  return scored(key, copy);
}

TEST(Verdict, NinetyPercentMovesOn) {
  // The pass mark is inclusive: 900 of 1000 passes and 899 does not.
  EXPECT_FALSE(readyForNext(899, 1000));
  EXPECT_TRUE(readyForNext(900, 1000));
  // 8999/10000 is 89.99 % and prints as 89.9 %, so a result just under the mark never shows as
  // 90.0 %.
  EXPECT_EQ(percentText(8999, 10000), "89.9 %");
  // Extra characters are taken off the right count, floored at zero: 5 right with 7 extra credits
  // 0, and 9 right with 2 extra credits 7.
  EXPECT_EQ(creditedRight(5, 7), 0);
  EXPECT_EQ(creditedRight(9, 2), 7);
}

// The context of a lesson of the built-in order, as a practice run records it.
LessonContext lessonOf(const char* lesson, int64_t min, int64_t max, std::string options = "",
                       std::optional<int64_t> wpm = std::nullopt,
                       std::optional<int64_t> farnsworth = std::nullopt) {
  // Options and speeds are set after lessonContext, as a practice run adds them, so they reappear
  // in the suggested command.
  LessonContext context = lessonContext(lesson, min, max, cleanLessonText(kBuiltInLessonOrder));
  context.options = std::move(options);
  context.wpm = wpm;
  context.farnsworth = farnsworth;
  return context;
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// In the weak-characters row K, M, U and R are each wrong twice and E only once, so E is left out
// of the four. In the never-sent row, 200 letters are right against 600 extra, which creditedRight
// floors to 0.0 %.
TEST(Verdict, TheCommandToRunNext) {
  const struct {
    const char* name;
    Score score;
    // The last three rows differ only in speeds. With none known, the verdict asks for 2 wpm more.
    // With Farnsworth 19, adding 2 passes 20 wpm, so the command keeps only -wpm=20. With equal
    // speeds, -wpm goes from 20 to 22.
    LessonContext lesson;
    std::string verdict;
  } rows[] = {
      {.name = "just under the pass mark",
       .score = withSlips(101),
       .lesson = lessonOf("5", 0, 4),
       .verdict = "Verdict: 89.9 %, under 90 %: stay with lesson 5 and practise K:\n"
                  "  keyclacker -codeGroups -lesson=5 -must=K\n"},
      {.name = "at the pass mark, the new character in every group",
       .score = withSlips(100),
       .lesson = lessonOf("5", 0, 4),
       .verdict = "Verdict: 90.0 %, ready for the next lesson: lesson 6 adds S.\n"
                  "  keyclacker -codeGroups -lesson=6 -must=S\n"},
      {.name = "the session's mode, material, audio and speeds are repeated",
       .score = withSlips(0),
       .lesson = lessonOf("3:5", 2, 4, "-inFile=words.txt -audio=a.wav", 20, 15),
       .verdict = "Verdict: 100.0 %, ready for the next lesson: lesson 3:6 adds S.\n"
                  "  keyclacker -inFile=words.txt -audio=a.wav -lesson=3:6 -wpm=20 "
                  "-farnsworth=15 -must=S\n"},
      {.name = "a drill repeats them too",
       .score = withSlips(200),
       .lesson = lessonOf("5", 0, 4, "-callSigns", 18, 18),
       .verdict = "Verdict: 80.0 %, under 90 %: stay with lesson 5 and practise K:\n"
                  "  keyclacker -callSigns -lesson=5 -wpm=18 -must=K\n"},
      {.name = "unknown lesson, ready",
       .score = withSlips(0),
       .lesson = {},
       .verdict = "Verdict: 100.0 %, ready for the next lesson.\n"},
      // The drill of an unknown lesson was "-codeGroups -must=K": all 41 characters.
      {.name = "unknown lesson, no drill of every character",
       .score = withSlips(200),
       .lesson = {},
       .verdict = "Verdict: 80.0 %, under 90 %: stay with this lesson and practise K.\n"
                  "  Give the lesson with -lesson=N when you score, for the command that drills "
                  "them.\n"},
      {.name = "four weak characters at most, worst first",
       .score = scored("KMURES KMURES", "XXXXXS XXXXES"),
       .lesson = lessonOf("6", 0, 5),
       .verdict = "Verdict: 25.0 %, under 90 %: stay with lesson 6 and practise K, M, R and U:\n"
                  "  keyclacker -codeGroups -lesson=6 -must=KMRU\n"},
      // A copy of KMUR repeated against a key of 250 characters scored 100 %.
      {.name = "characters never sent count against the copy",
       .score = scored(repeated("KMUR ", 50), repeated("KMUR ", 200)),
       .lesson = lessonOf("4", 0, 3),
       .verdict = "Verdict: 0.0 %, under 90 %: stay with lesson 4; every character sent was "
                  "copied well, but the copy holds characters never sent: write down only what "
                  "you hear.\n"},
      {.name = "last lesson, speed unknown",
       .score = withSlips(0),
       .lesson = lessonOf("41", 0, 40),
       .verdict = "Verdict: 100.0 %, ready for the next lesson. Lesson 41 holds every character "
                  "of the lesson order: raise the speed by 2 wpm (-wpm, or -farnsworth for the "
                  "spacing).\n  keyclacker -codeGroups -lesson=41\n"},
      {.name = "last lesson, spacing closed up first",
       .score = withSlips(0),
       .lesson = lessonOf("41", 0, 40, "", 20, 19),
       .verdict = "Verdict: 100.0 %, ready for the next lesson. Lesson 41 holds every character "
                  "of the lesson order: close the spacing up by 2 wpm, toward the character "
                  "speed.\n  keyclacker -codeGroups -lesson=41 -wpm=20\n"},
      {.name = "last lesson, then the speed",
       .score = withSlips(0),
       .lesson = lessonOf("41", 0, 40, "", 20, 20),
       .verdict = "Verdict: 100.0 %, ready for the next lesson. Lesson 41 holds every character "
                  "of the lesson order: raise the speed by 2 wpm.\n"
                  "  keyclacker -codeGroups -lesson=41 -wpm=22\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(verdict(row.score, row.lesson), row.verdict);
  }
}

TEST(LessonContextOf, NextLessonAndItsCharacter) {
  const std::u32string order = cleanLessonText(kBuiltInLessonOrder);
  // min and max are zero-based positions in the order, so lesson 12 covers 0 to 11. A max of 40
  // reaches the last character, which gives an empty next lesson and newChar 0 whatever the lesson
  // text, as for "0" and "1".
  const struct {
    const char* lesson;
    int64_t min, max;
    const char* next;
    char32_t newChar;
  } cases[] = {
      {"12", 0, 11, "13", U'I'}, {"3:12", 2, 11, "3:13", U'I'}, {"16", 0, 15, "17", U'{'},
      {"40", 0, 39, "41", U'X'}, {"41", 0, 40, "", 0},          {"0", 0, 40, "", 0},
      {"1", 0, 40, "", 0},       {"5:5", 4, 4, "5:6", U'S'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lesson);
    const LessonContext context = lessonContext(c.lesson, c.min, c.max, order);
    EXPECT_EQ(context.lesson, c.lesson);
    EXPECT_EQ(context.nextLesson, c.next);
    EXPECT_EQ(context.newChar, c.newChar);
  }
}

// Only -must gets quotes, when it holds characters a shell reads specially, such as the < and > of
// <BT> or ? and /. HS stays bare, and an empty context drops -lesson.
TEST(DrillCommand, QuotedOnlyWhenAShellWouldMisreadIt) {
  EXPECT_EQ(drillCommand({"12", "", 0}, U"HS"), "keyclacker -codeGroups -lesson=12 -must=HS");
  EXPECT_EQ(drillCommand({"3:12", "", 0}, U"0{"),
            "keyclacker -codeGroups -lesson=3:12 '-must=0<BT>'");
  EXPECT_EQ(drillCommand({}, U"?/"), "keyclacker -codeGroups '-must=?/'");
}

TEST(FormatReport, PlainMarks) {
  // Once <BT> counts as one item, 13 items are sent: 11 right, E copied as S, one T missed, and T
  // and X extra. Accuracy is 1 - (1 + 1 + 2) / 13 = 69.2 %, and the two 50 % characters E and T
  // become the drill.
  const Score s = scored("KMRES TTAEN <BT>ØK", "KMRSS TAETN =0KX");
  EXPECT_EQ(formatReport(s, lessonContext("12", 0, 11, cleanLessonText(kBuiltInLessonOrder)), {}),
            "Key and copy, item by item (x wrong, - missing, + extra, ~ swapped):\n\n"
            "key   KMRES TTAE_N <BT>ØK_\n"
            "copy  KMRSS T_AETN <BT>ØKX\n"
            "         x   -  +        +\n\n"
            "Right: 11 of 13 characters sent (84.6 %); 2 extra characters copied.\n"
            "Accuracy: 1 - (wrong + missing + extra) / sent = 1 - (1 + 1 + 2) / 13 = 69.2 %.\n\n"
            "Character  Sent  Right  Accuracy  Taken for\n"
            "E             2      1    50.0 %  S 1\n"
            "T             2      1    50.0 %  missed 1\n"
            "K             2      2   100.0 %\n"
            "Ø             1      1   100.0 %\n"
            "A             1      1   100.0 %\n"
            "M             1      1   100.0 %\n"
            "N             1      1   100.0 %\n"
            "R             1      1   100.0 %\n"
            "S             1      1   100.0 %\n"
            "<BT>          1      1   100.0 %\n\n"
            "Most frequent slips:\n"
            "  E was copied as S once\n"
            "  T was missed once\n"
            "  an extra T was copied once\n"
            "  an extra X was copied once\n\n"
            "Verdict: 69.2 %, under 90 %: stay with lesson 12 and practise E and T:\n"
            "  keyclacker -codeGroups -lesson=12 -must=ET\n");
}

// The report's first block of aligned rows (key, copy and marks), or ""
// when it has none.
std::string firstRows(const std::string& report) {
  // The block ends at the first blank line, and the + 1 keeps its last newline. Without a "key "
  // line the empty string is returned, so the comparison fails plainly.
  const size_t start = report.find("key ");
  if (start == std::string::npos) return "";
  return report.substr(start, report.find("\n\n", start) + 1 - start);
}

TEST(FormatReport, LostAndRunTogetherItems) {
  struct Row {
    const char* name;
    const char* key;
    const char* copy;
    const char* rows;  // the key, copy and mark rows
  };
  const Row rows[] = {
      // A whole group left out once showed as one long run of underscores
      // joined to the next group, as if the two had been run together.
      {.name = "group left out",
       .key = "KMRSE UMPKN ABCDE",
       .copy = "KMRSE ABXDE",
       .rows = "key   KMRSE UMPKN ABCDE\n"
               "copy  KMRSE _____ ABXDE\n"
               "            ------  x\n"},
      {.name = "last group left out",
       .key = "KMRSE UMPKN",
       .copy = "KMRSE",
       .rows = "key   KMRSE UMPKN\n"
               "copy  KMRSE _____\n"
               "           ------\n"},
      {.name = "two groups run together keep the underscore",
       .key = "ABC DEF",
       .copy = "ABCDEF",
       .rows = "key   ABC DEF\n"
               "copy  ABC_DEF\n"
               "         -\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(firstRows(formatReport(scored(row.key, row.copy), {}, {})), row.rows);
  }
}

TEST(FormatReport, ColoursOnATerminalAndRowsBrokenBetweenItems) {
  const Score s = scored("ABCDE FGHIJ KLMNO", "ABXDE FGHIJ KLMNOP");
  // With colour on, no mark row is printed: the key's item turns bold, a wrong copy item red and
  // an extra one yellow. Width 20 sends KLMNO to a second block instead of splitting an item.
  const std::string report = formatReport(s, {}, {.colour = true, .width = 20});
  EXPECT_EQ(report.substr(0, report.find("Right:")),
            "Key and copy, item by item:\n\n"
            "key   AB\x1b[1mC\x1b[0mDE FGHIJ\n"
            "copy  AB\x1b[31mX\x1b[0mDE FGHIJ\n\n"
            "key   KLMNO_\n"
            "copy  KLMNO\x1b[33mP\x1b[0m\n\n");
}

TEST(FormatReport, AnItemWiderThanARowIsCutAtAGapOfEitherSide) {
  // A copy far longer than its key had no gap of both sides to break at,
  // and came out as one line as long as the copy, its cells all held at once.
  struct Row {
    const char* name;
    std::string key;
    std::string copy;
    const char* firstRows;
  };
  // 400 groups of six bytes give a 2400-byte copy beside a two-letter key, far wider than 20
  // columns.
  std::string longCopy;
  for (int i = 0; i < 400; ++i) longCopy += "QZQZQ ";
  // The second row has no gap anywhere, so the item is cut at 14 cells: 20 columns less the
  // six-column prefix.
  const Row rows[] = {
      {.name = "extra groups after a short key",
       .key = "AB",
       .copy = "AB " + longCopy,
       .firstRows = "key   AB _____\n"
                    "copy  AB QZQZQ\n"
                    "        +++++++\n"},
      {.name = "one group with no gap at all",
       .key = "A",
       .copy = std::string(50, 'Q'),
       .firstRows = "key   A_____________\n"
                    "copy  QQQQQQQQQQQQQQ\n"
                    "      x+++++++++++++\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Every row must stay within 20 columns. More than six lines shows that the long copy was
    // spread over several blocks rather than kept on one.
    const std::string report = formatReport(scored(row.key, row.copy), {}, {.width = 20});
    EXPECT_EQ(firstRows(report), row.firstRows);
    const size_t start = report.find("key ");
    std::istringstream lines(report.substr(start, report.find("Right:") - start));
    std::string line;
    size_t count = 0;
    while (std::getline(lines, line)) {
      ++count;
      EXPECT_LE(line.size(), 20u) << line;
    }
    EXPECT_GT(count, 6u);
  }
}

}  // namespace
}  // namespace kc
