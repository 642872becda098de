#include "modes/lessonlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "prosigns/prosignCodes.h"
#include "support/testRun.h"
#include "util/utf8.h"

namespace kc::testing {
namespace {

std::string lessonList(const std::string& selection, int64_t num, bool random, uint64_t seed = 1) {
  TestRun t(seed);
  t.run.lists.cgList = selection;
  t.run.settings.num = num;
  t.run.settings.random = random;
  return testing::generate(t, lessonlist);
}

std::vector<std::u32string> linesOf(const std::string& text) {
  std::vector<std::u32string> lines(1);
  for (char32_t c : decodeUtf8(text)) {
    if (c == U'\n') {
      lines.emplace_back();
    } else {
      lines.back().push_back(c);
    }
  }
  return lines;
}

std::u32string sorted(std::u32string s) {
  std::sort(s.begin(), s.end());
  return s;
}

// Invariants of a lesson list over n characters (code points):
//  - num + 1 lines, the last without a line feed; the first one empty;
//  - line k (k >= 1) is the first k mod (n + 1) characters of its pass's
//    order followed by one space, so each pass starts with a line holding
//    a single space;
//  - the order of a pass is the selection itself, or with random some
//    arrangement of the selection's characters.
// Returns the order of every complete pass.
std::vector<std::u32string> checkLessonList(const std::string& selectionText, int64_t num,
                                            bool random, const std::string& text) {
  const std::u32string sel = decodeUtf8(selectionText);
  const size_t passLength = sel.size() + 1;
  const std::vector<std::u32string> lines = linesOf(text);
  std::vector<std::u32string> orders;
  EXPECT_EQ(lines.size(), static_cast<size_t>(num) + 1);
  EXPECT_EQ(lines[0], U"");
  for (size_t start = 0; start < lines.size(); start += passLength) {
    const size_t end = std::min(lines.size(), start + passLength);
    // The pass's longest line shows as much of its order as was written.
    std::u32string order = lines[end - 1];
    if (end - 1 > 0 && !order.empty()) order.pop_back();
    if (!random) {
      EXPECT_EQ(order, sel.substr(0, order.size()));
    } else if (end - start == passLength) {
      EXPECT_EQ(sorted(order), sorted(sel)) << "pass starting at line " << start;
    }
    if (end - start == passLength) orders.push_back(order);
    for (size_t k = std::max<size_t>(start, 1); k < end; ++k) {
      EXPECT_EQ(lines[k], order.substr(0, k - start) + U" ") << "line " << k;
    }
  }
  return orders;
}

TEST(LessonListTest, ExactTexts) {
  const struct {
    const char* name;
    std::string selection;
    int64_t num;
    std::string text;
  } rows[] = {
      {.name = "three characters, five lines",
       .selection = "KMU",
       .num = 5,
       .text = "\nK \nKM \nKMU \n \nK "},
      {.name = "one line", .selection = "KMU", .num = 1, .text = "\nK "},
      {.name = "no lines", .selection = "KMU", .num = 0, .text = ""},
      {.name = "one character", .selection = "K", .num = 4, .text = "\nK \n \nK \n "},
      {.name = "prosign code", .selection = "{K", .num = 3, .text = "\n{ \n{K \n "},
      {.name = "beyond ASCII", .selection = "ÄØ", .num = 2, .text = "\nÄ \nÄØ "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(lessonList(row.selection, row.num, false), row.text);
  }
}

TEST(LessonListTest, InvariantsHoldOverSeedsAndSettings) {
  const struct {
    const char* name;
    std::string selection;
    int64_t num;
  } rows[] = {
      {.name = "one character", .selection = "K", .num = 7},
      {.name = "two characters", .selection = "KM", .num = 100},
      {.name = "a pass and a bit", .selection = "KMURESNAPT", .num = 13},
      {.name = "starting with 0", .selection = "0K", .num = 9},
      {.name = "prosigns only", .selection = "{)", .num = 9},
      {.name = "a character twice", .selection = "KKM", .num = 40},
      {.name = "built-in order, most lines",
       .selection = "KMURESNAPTLWI.JZ{FOY,VG5/Q92H38B?47C1D60X",
       .num = 5000},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (bool random : {false, true}) {
      SCOPED_TRACE(random ? "random" : "in order");
      for (uint64_t seed : {1, 2, 3}) {
        checkLessonList(row.selection, row.num, random,
                        lessonList(row.selection, row.num, random, seed));
      }
    }
  }
}

TEST(LessonListTest, RandomShufflesEveryPass) {
  const std::string selection = "KMURESNAPT";
  // Twenty passes of ten characters: the same order throughout would
  // mean the characters were shuffled once at most.
  const auto orders = checkLessonList(selection, 220, true, lessonList(selection, 220, true));
  ASSERT_EQ(orders.size(), 20u);
  EXPECT_NE(std::count(orders.begin(), orders.end(), orders[0]), 20);
}

TEST(LessonListTest, EmptySelectionIsRefused) {
  TestRun t;
  t.run.settings.num = 5;
  EXPECT_EQ(exitCodeOf(t.run.console, [&] { testing::generate(t, lessonlist); }), kExitWrite);
  EXPECT_EQ(t.out.str(), "\nError: input string too short, increase <lesson>.\n");
}

// The whole program on the smallest lesson files; never a crash or a hang.
TEST(LessonListTest, SmallestSelections) {
  const struct {
    const char* name;
    std::string lessonFile;
    std::string selection;
  } rows[] = {
      {.name = "one character", .lessonFile = "K", .selection = "K"},
      {.name = "two characters", .lessonFile = "KM", .selection = "KM"},
      {.name = "only letters", .lessonFile = "KMU", .selection = "KMU"},
      {.name = "only digits", .lessonFile = "12", .selection = "12"},
      {.name = "only Q", .lessonFile = "Q", .selection = "Q"},
      {.name = "starting with 0", .lessonFile = "0K", .selection = "0K"},
      {.name = "prosigns only", .lessonFile = "<BT><AR>", .selection = "{)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (bool random : {false, true}) {
      SCOPED_TRACE(random ? "random" : "in order");
      TempDir dir;
      dir.write("lessonChars.txt", row.lessonFile);
      std::vector<std::string> args = {"-lessonList", "-num=9"};
      if (random) args.push_back("-random");
      const Outcome o = runInProcess(args, dir.path());
      EXPECT_EQ(o.code, kExitOk);
      EXPECT_EQ(o.err, testing::bannerWithSeed());
      ASSERT_EQ(o.out.back(), '\n');
      checkLessonList(row.selection, 9, random, prosignToCode(o.out.substr(0, o.out.size() - 1)));
    }
  }
}

}  // namespace
}  // namespace kc::testing
