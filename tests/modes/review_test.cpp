#include "modes/review.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "prosigns/prosignCodes.h"
#include "support/testRun.h"
#include "util/utf8.h"

namespace kc::testing {
namespace {

struct Drill {
  std::string selection = {};
  std::vector<std::string> delimiters = {};
  std::string lessonOrder = {};  // the full order, for a range after lesson 1
  int64_t lessonMin = 0;
  std::string answer = {};
};

std::string reviewText(const Drill& drill, uint64_t seed, std::string* console = nullptr) {
  TestRun t(seed, drill.answer);
  t.run.lists.cgList = drill.selection;
  t.run.settings.lessonMin = drill.lessonMin;
  t.run.lists.lessonOrder = decodeUtf8(drill.lessonOrder);
  t.run.lists.delimiterList = drill.delimiters;
  std::string text = testing::generate(t, review);
  if (console != nullptr) *console = t.out.str();
  return text;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back().push_back(c);
    }
  }
  lines.pop_back();  // after the final line feed
  return lines;
}

// The screen form back to the drill's own text: without the line feed the
// screen adds, prosigns and the slashed zero as internal codes, and drill
// lines that the 71-character layout broke in two joined again (without a
// trailer every drill line ends in a space, so a non-empty line without
// one was broken).
std::string unlayout(const std::string& screen) {
  std::string joined;
  for (const std::string& line : linesOf(prosignToCode(screen.substr(0, screen.size() - 1)))) {
    if (!joined.empty() && joined.back() != '\n') joined.push_back(' ');
    joined += line;
    if (line.empty() || line.back() == ' ') joined.push_back('\n');
  }
  return joined;
}

struct Expect {
  std::optional<std::string> header = {};
  std::optional<std::string> trailer = {};
  std::u32string earlier = {};  // characters mixed in before the selection
};

struct Seen {
  std::u32string mixed;  // every character of the pool and long lines
  int pairLines = 0;
  int longLines = 0;
};

// Invariants of a review text, block by block for each character C of the
// selection at position i (characters are code points):
//  - the header line (when there is one), then C five times twice;
//  - 8 groups of C, 2 to 4 long, neighbouring lengths differ; an empty
//    line after the first character's;
//  - for i > 0 with a partner (the last earlier character that is not
//    the digit 0): 10 groups of 3 to 7 characters from C and the partner;
//  - for i > 0: 20 groups of 3 to 6 pool characters (the earlier lessons'
//    characters when included, then the selection up to C); when i is a
//    multiple of 5 an empty line, the header twice (when there is one)
//    and 31 groups of 3 to 9 pool characters in which, for a pool without
//    repeats, no character follows itself; then an empty line;
//  - every drill line ends in a space and the trailer (when there is one).
Seen checkReview(const std::string& selectionText, const Expect& expect, const std::string& text) {
  Seen seen;
  const std::u32string sel = decodeUtf8(selectionText);
  const std::vector<std::string> lines = linesOf(text);
  size_t next = 0;
  bool ok = true;
  const auto take = [&]() -> std::string {
    if (next < lines.size()) return lines[next++];
    ok = false;
    ADD_FAILURE() << "text ends early";
    return {};
  };
  const auto expectLine = [&](const std::string& want) {
    const std::string got = take();
    if (got != want) {
      ok = false;
      ADD_FAILURE() << "line " << next << ": \"" << got << "\", expected \"" << want << "\"";
    }
  };
  // The groups of a drill line; each must be minLen..maxLen characters
  // from `from`.
  const auto groups = [&](size_t count, size_t minLen, size_t maxLen, const std::u32string& from) {
    std::string line = take();
    const std::string end = " " + expect.trailer.value_or("");
    if (line.size() < end.size() || line.compare(line.size() - end.size(), end.size(), end) != 0) {
      ok = false;
      ADD_FAILURE() << "line " << next << " does not end in \"" << end << "\": " << line;
      return std::vector<std::u32string>();
    }
    line.resize(line.size() - end.size());
    std::vector<std::u32string> found(1);
    for (char32_t c : decodeUtf8(line)) {
      if (c == U' ') {
        found.emplace_back();
      } else {
        found.back().push_back(c);
      }
    }
    bool good = found.size() == count;
    for (const auto& g : found) {
      good = good && g.size() >= minLen && g.size() <= maxLen &&
             g.find_first_not_of(from) == std::u32string::npos;
    }
    if (!good) {
      ok = false;
      ADD_FAILURE() << "line " << next << " wants " << count << " groups of " << minLen << " to "
                    << maxLen << " characters from \"" << encodeUtf8(from) << "\": " << line;
    }
    return found;
  };

  std::u32string pool = expect.earlier;
  const bool poolHasRepeats = [&] {
    std::u32string all = expect.earlier + sel;
    std::sort(all.begin(), all.end());
    return std::adjacent_find(all.begin(), all.end()) != all.end();
  }();
  for (size_t i = 0; i < sel.size() && ok; ++i) {
    const char32_t c = sel[i];
    const std::string cs = encodeUtf8(std::u32string(1, c));
    pool.push_back(c);
    if (expect.header) expectLine(*expect.header);
    std::string five;
    for (int k = 0; k < 5; ++k) five += cs;
    expectLine(five + " " + five + " " + expect.trailer.value_or(""));
    const auto single = groups(8, 2, 4, std::u32string(1, c));
    for (size_t g = 1; g < single.size(); ++g) {
      EXPECT_NE(single[g].size(), single[g - 1].size()) << "single line of " << cs;
    }
    if (i == 0) expectLine("");
    std::optional<char32_t> partner;
    for (size_t k = i; k-- > 0;)
      if (sel[k] != U'0') {
        partner = sel[k];
        break;
      }
    if (i == 0) continue;
    if (partner) {
      groups(10, 3, 7, std::u32string{c, *partner});
      ++seen.pairLines;
    }
    for (const auto& g : groups(20, 3, 6, pool)) seen.mixed += g;
    if (i % 5 == 0) {
      expectLine("");
      if (expect.header) expectLine(*expect.header + *expect.header);
      std::u32string picks;
      for (const auto& g : groups(31, 3, 9, pool)) picks += g;
      seen.mixed += picks;
      ++seen.longLines;
      if (!poolHasRepeats) {
        EXPECT_EQ(std::adjacent_find(picks.begin(), picks.end()), picks.end())
            << "long line of " << cs << " picks one character twice in a row";
      }
    }
    expectLine("");
  }
  if (ok) {
    EXPECT_EQ(next, lines.size()) << "lines after the last block";
  }
  return seen;
}

const uint64_t kSeeds[] = {1, 2, 3, 42, 90210};

TEST(ReviewTest, InvariantsHoldOverSeedsAndSettings) {
  const struct {
    const char* name;
    Drill drill;
    Expect expect = {};
    int pairLines;
    int longLines = 0;
  } rows[] = {
      {.name = "one character", .drill = {.selection = "K"}, .pairLines = 0},
      {.name = "two characters", .drill = {.selection = "KM"}, .pairLines = 1},
      {.name = "first twelve lessons",
       .drill = {.selection = "KMURESNAPTLW"},
       .pairLines = 11,
       .longLines = 2},
      {.name = "prosigns", .drill = {.selection = "{)(["}, .pairLines = 3},
      {.name = "characters beyond ASCII",
       .drill = {.selection = "ÄÖÜ€KM"},
       .pairLines = 5,
       .longLines = 1},
      {.name = "a character twice", .drill = {.selection = "KKMK"}, .pairLines = 3},
      // A leading 0 gave the next character a pair line holding byte 0.
      {.name = "leading zero", .drill = {.selection = "0KM"}, .pairLines = 1},
      {.name = "two leading zeros", .drill = {.selection = "00K"}, .pairLines = 0},
      {.name = "zero inside", .drill = {.selection = "X0Y"}, .pairLines = 2},
      {.name = "only digits", .drill = {.selection = "1234560"}, .pairLines = 6, .longLines = 1},
      {.name = "header",
       .drill = {.selection = "KMURESN", .delimiters = {"{"}},
       .expect = {.header = "<BT>"},
       .pairLines = 6,
       .longLines = 1},
      {.name = "header and trailer",
       .drill = {.selection = "KMURESN", .delimiters = {"{", "0)"}},
       .expect = {.header = "<BT>", .trailer = "Ø<AR>"},
       .pairLines = 6,
       .longLines = 1},
      {.name = "three delimiters frame nothing",
       .drill = {.selection = "KMU", .delimiters = {"{", ")", "["}},
       .pairLines = 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (uint64_t seed : kSeeds) {
      SCOPED_TRACE(seed);
      const Seen seen = checkReview(row.drill.selection, row.expect, reviewText(row.drill, seed));
      EXPECT_EQ(seen.pairLines, row.pairLines);
      EXPECT_EQ(seen.longLines, row.longLines);
    }
  }
}

TEST(ReviewTest, SeedPinsTheOrderOfDraws) {
  EXPECT_EQ(reviewText({.selection = "KM"}, 5),
            "KKKKK KKKKK \nKKKK KKK KKKK KKK KKKK KKK KK KKKK \n\nMMMMM MMMMM \n"
            "MMMM MM MMMM MM MMMM MM MMM MMMM \n"
            "MMMMM KKKK KKM MMKMK MMKKK MMMMKM KKKMK KMMM KMKKK MKKKK \n"
            "KMMM KKKK MKM MKM KKKK MMKMM KMMK KKKKK KMM KKMMM MKMK MMK MKMM KMKKM MKKM KMMKM "
            "MKMMMM MMM MKMM KMMM \n\n");
}

TEST(ReviewTest, IncludeQuestion) {
  const std::string question =
      "\nInclude characters BEFORE lesson: 3 in summary?\nThey are: K<BT>\n\nEnter \"y\", for yes "
      "include them: \n";
  const struct {
    const char* name;
    int64_t lessonMin;
    std::string answer;
    std::string console;
    bool included;
  } rows[] = {
      {.name = "y", .lessonMin = 2, .answer = "y\n", .console = question, .included = true},
      {.name = "y and more words",
       .lessonMin = 2,
       .answer = "  y yes\n",
       .console = question,
       .included = true},
      {.name = "upper-case Y",
       .lessonMin = 2,
       .answer = "Y\n",
       .console = question,
       .included = false},
      {.name = "yes", .lessonMin = 2, .answer = "yes\n", .console = question, .included = false},
      {.name = "end of input",
       .lessonMin = 2,
       .answer = "",
       .console = question,
       .included = false},
      {.name = "range from lesson 1",
       .lessonMin = 0,
       .answer = "y\n",
       .console = "",
       .included = false},
  };
  const std::string order = "K{MURESNA";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string selection =
        encodeUtf8(decodeUtf8(order).substr(static_cast<size_t>(row.lessonMin), 6));
    std::string console;
    const std::string text = reviewText({.selection = selection,
                                         .lessonOrder = order,
                                         .lessonMin = row.lessonMin,
                                         .answer = row.answer},
                                        1, &console);
    EXPECT_EQ(console, row.console);
    const std::u32string earlier =
        row.included ? decodeUtf8(order).substr(0, static_cast<size_t>(row.lessonMin)) : U"";
    const Seen seen = checkReview(selection, {.earlier = earlier}, text);
    if (row.lessonMin > 0) {
      // Over 100 pool groups and a long line, an included character shows.
      EXPECT_EQ(seen.mixed.find(U'K') != std::u32string::npos, row.included);
      EXPECT_EQ(seen.mixed.find(U'{') != std::u32string::npos, row.included);
    }
  }
}

TEST(ReviewTest, EmptySelectionIsRefused) {
  TestRun t;
  EXPECT_EQ(exitCodeOf(t.run.console, [&] { testing::generate(t, review); }), kExitFailure);
  EXPECT_EQ(t.out.str(), "\nError: the review option requires a non-empty cglist\n");
}

// The whole program on the smallest lesson files: a drill, and for a
// range after lesson 1 the question first; never a crash or a hang.
TEST(ReviewTest, SmallestSelections) {
  const struct {
    const char* name;
    std::string lessonFile;
    std::string lesson;
    std::string input = {};
    std::string question = {};
    std::string selection;
  } rows[] = {
      {.name = "one character", .lessonFile = "K", .lesson = "1", .selection = "K"},
      {.name = "two characters", .lessonFile = "KM", .lesson = "2", .selection = "KM"},
      {.name = "only letters", .lessonFile = "KMURES", .lesson = "0", .selection = "KMURES"},
      {.name = "only digits", .lessonFile = "123456", .lesson = "0", .selection = "123456"},
      {.name = "only Q", .lessonFile = "Q", .lesson = "1", .selection = "Q"},
      {.name = "starting with 0", .lessonFile = "0K", .lesson = "2", .selection = "0K"},
      {.name = "prosigns only", .lessonFile = "<BT><AR>", .lesson = "0", .selection = "{)"},
      {.name = "range, no answer",
       .lessonFile = "KMU",
       .lesson = "2:3",
       .question = "\nInclude characters BEFORE lesson: 2 in summary?\nThey are: K\n\nEnter \"y\", "
                   "for yes include them: \n",
       .selection = "MU"},
      {.name = "last lesson alone, yes",
       .lessonFile = "0K",
       .lesson = "2:2",
       .input = "y",
       .question = "\nInclude characters BEFORE lesson: 2 in summary?\nThey are: Ø\n\nEnter \"y\", "
                   "for yes include them: \n",
       .selection = "K"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    dir.write("lessonChars.txt", row.lessonFile);
    const Outcome o = runInProcess({"-review", "-lesson=" + row.lesson}, dir.path(), row.input);
    EXPECT_EQ(o.code, kExitOk);
    EXPECT_EQ(o.err, testing::bannerWithSeed());
    ASSERT_EQ(o.out.substr(0, row.question.size()), row.question);
    const std::u32string earlier =
        row.input == "y" ? decodeUtf8(prosignToCode(row.lessonFile)).substr(0, 1) : U"";
    checkReview(row.selection, {.earlier = earlier}, unlayout(o.out.substr(row.question.size())));
  }
}

}  // namespace
}  // namespace kc::testing
