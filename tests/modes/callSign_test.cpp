#include "modes/callSign.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "prosigns/prosignCodes.h"
#include "support/testRun.h"
#include "util/utf8.h"

namespace kc::testing {
namespace {

struct Selection {
  std::string selection = {};
  std::string lesson = {};
  int64_t num = 300;
  int64_t repeat = 1;
  int64_t delimMin = 0;
  int64_t delimMax = 0;
  std::vector<std::string> delimiters = {};
};

std::string callSigns(const Selection& setup, uint64_t seed) {
  TestRun t(seed);
  Settings& s = t.run.settings;
  t.run.lists.cgList = setup.selection;
  s.lesson = setup.lesson;
  s.num = setup.num;
  t.run.lists.repeatCount = setup.repeat;
  s.delimMin = setup.delimMin;
  s.delimMax = setup.delimMax;
  t.run.lists.delimiterList = setup.delimiters;
  return testing::generate(t, doCallSigns);
}

std::vector<std::string> tokens(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == ' ' || c == '\n') {
      out.emplace_back();
    } else {
      out.back().push_back(c);
    }
  }
  if (out.back().empty()) out.pop_back();
  return out;
}

bool contains(const std::u32string& chars, char c) {
  return chars.find(static_cast<char32_t>(static_cast<unsigned char>(c))) != std::u32string::npos;
}

// The texts that may follow "/" for a selection, in the order they are listed.
std::vector<std::string> slashEntries(const std::u32string& sel) {
  std::vector<std::string> list;
  if (!contains(sel, '/')) return list;
  const auto all = [&sel](std::string_view letters) {
    for (char c : letters)
      if (!contains(sel, c)) return false;
    return true;
  };
  for (std::string_view e : {"POTA", "SOTA", "QRP", "P"})
    if (all(e)) list.emplace_back(e);
  if (all("M")) list.insert(list.end(), {"M", "MM"});
  for (char32_t c : sel)
    if (c >= U'0' && c <= U'9') list.emplace_back(1, static_cast<char>(c));
  return list;
}

struct Seen {
  int slashes = 0;
  int secondLetterQ = 0;  // call signs whose prefix is a letter and Q
  std::set<std::string> slashTexts;
  int delimiterRuns = 0;
};

// Invariants of a call-sign text (internal form; spaces and line feeds
// both separate):
//  - exactly num call signs, each written repeat times in a row;
//  - a call sign is 1-2 letters of the selection (the first never Q), one
//    digit of the selection, 1-3 letters, and optionally "/" and a slash
//    text of the selection whose first character is not the call sign's
//    digit;
//  - after a call sign's repeats at most one delimiter run of delimMin to
//    delimMax list strings, and none when delimMin is 0.
Seen checkCallSigns(const Selection& setup, const std::string& text) {
  const std::u32string sel = decodeUtf8(setup.selection);
  const std::vector<std::string> allowedSlash = slashEntries(sel);
  const auto isLetter = [&sel](char c) { return c >= 'A' && c <= 'Z' && contains(sel, c); };
  const auto isDigit = [&sel](char c) { return c >= '0' && c <= '9' && contains(sel, c); };
  const auto parses = [&](const std::string& t, Seen& seen) {
    size_t i = 0;
    while (i < t.size() && isLetter(t[i])) ++i;
    if (i < 1 || i > 2 || t[0] == 'Q' || i >= t.size() || !isDigit(t[i])) return false;
    if (i == 2 && t[1] == 'Q') ++seen.secondLetterQ;
    const char digit = t[i++];
    const size_t suffixStart = i;
    while (i < t.size() && isLetter(t[i])) ++i;
    if (i - suffixStart < 1 || i - suffixStart > 3) return false;
    if (i == t.size()) return true;
    const std::string slashText = t.substr(i + 1);
    if (t[i] != '/' || slashText.empty() || slashText[0] == digit) return false;
    for (const auto& e : allowedSlash)
      if (e == slashText) {
        ++seen.slashes;
        seen.slashTexts.insert(e);
        return true;
      }
    return false;
  };
  const auto isDelimiterRun = [&setup](std::string run) {
    int64_t count = 0;
    while (!run.empty()) {
      bool found = false;
      for (const auto& d : setup.delimiters)
        if (!d.empty() && run.compare(0, d.size(), d) == 0) {
          run.erase(0, d.size());
          found = true;
          ++count;
          break;
        }
      if (!found) return false;
    }
    return count >= setup.delimMin && count <= setup.delimMax;
  };

  Seen seen;
  const std::vector<std::string> t = tokens(text);
  size_t k = 0;
  int64_t signs = 0;
  while (k < t.size()) {
    const std::string sign = t[k];
    if (!parses(sign, seen)) {
      ADD_FAILURE() << "not a call sign: \"" << sign << "\" at token " << k;
      return seen;
    }
    ++signs;
    for (int64_t r = 1; r < setup.repeat; ++r)
      if (++k >= t.size() || t[k] != sign) {
        ADD_FAILURE() << "call sign " << sign << " not repeated " << setup.repeat << " times";
        return seen;
      }
    ++k;
    // An empty list gives an empty run, which the two spaces around it
    // leave as an empty token.
    if (k < t.size() && setup.delimMin > 0 &&
        (setup.delimiters.empty() ? t[k].empty() : isDelimiterRun(t[k]))) {
      ++seen.delimiterRuns;
      ++k;
    }
  }
  EXPECT_EQ(signs, setup.num);
  return seen;
}

const uint64_t kSeeds[] = {1, 2, 3, 42, 90210};

// Every refusal ends with what to type instead; these orders have no
// lesson that would do.
const std::string kNoCallSignLesson =
    "Call signs need lesson characters with a letter other than Q and a digit.\n";
std::string callSignLessons(const char* first, const char* last, const char* letter = "a letter") {
  return std::string("Call signs need one lesson number, from ") + first +
         " (the first lesson with " + letter + " and a digit) to " + last + ".\n";
}

TEST(CallSignTest, InvariantsHoldOverSeedsAndSettings) {
  const struct {
    const char* name;
    Selection setup;
  } rows[] = {
      {.name = "first 30 lessons",
       .setup = {.selection = "KMURESNAPTLWI.JZ{FOY,VG5/Q92H3", .lesson = "30"}},
      {.name = "one letter one digit", .setup = {.selection = "K5", .lesson = "2"}},
      {.name = "zero digit", .setup = {.selection = "K0", .lesson = "2"}},
      {.name = "Q never leads", .setup = {.selection = "QK5", .lesson = "3"}},
      {.name = "portable and mobile", .setup = {.selection = "KPM/59", .lesson = "6"}},
      {.name = "every slash text", .setup = {.selection = "POTASRQM1/2", .lesson = "11"}},
      {.name = "repeats", .setup = {.selection = "KM5/", .lesson = "4", .num = 50, .repeat = 3}},
      {.name = "exactly two delimiters",
       .setup = {.selection = "KM5",
                 .lesson = "3",
                 .delimMin = 2,
                 .delimMax = 2,
                 .delimiters = {"{", "["}}},
      {.name = "one to three delimiters",
       .setup = {.selection = "KM5",
                 .lesson = "3",
                 .repeat = 2,
                 .delimMin = 1,
                 .delimMax = 3,
                 .delimiters = {"{", "|S250"}}},
      {.name = "delimiter count without a list",
       .setup = {.selection = "KM5", .lesson = "3", .delimMin = 1, .delimMax = 2}},
      {.name = "a maximum without a minimum",
       .setup = {.selection = "KM5", .lesson = "3", .delimMax = 4, .delimiters = {"{"}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (uint64_t seed : kSeeds) {
      SCOPED_TRACE(seed);
      const std::string text = callSigns(row.setup, seed);
      const Seen seen = checkCallSigns(row.setup, text);
      EXPECT_EQ(text.back(), ' ');
      EXPECT_EQ(text.find('\n'), std::string::npos);
      if (row.setup.delimMin > 0 && !row.setup.delimiters.empty()) {
        // The coin falls both ways over 300 call signs.
        EXPECT_GT(seen.delimiterRuns, 0);
        EXPECT_LT(seen.delimiterRuns, row.setup.num);
      }
      if (row.setup.delimMin == 0) {
        EXPECT_EQ(text.find("  "), std::string::npos);
      }
    }
  }
}

// Only the first letter of a call sign is kept from Q (the Q codes start
// with it); the second prefix letter may be Q, as may any suffix letter.
TEST(CallSignTest, QMayBeTheSecondPrefixLetter) {
  for (uint64_t seed : kSeeds) {
    SCOPED_TRACE(seed);
    const Selection setup = {.selection = "QK5", .lesson = "3"};
    const Seen seen = checkCallSigns(setup, callSigns(setup, seed));
    // Half the call signs have two prefix letters, half of those end in Q.
    EXPECT_GT(seen.secondLetterQ, 300 / 4 / 2);
    EXPECT_LT(seen.secondLetterQ, 300 / 4 * 2);
  }
}

TEST(CallSignTest, SlashTextsComeFromTheSelection) {
  const struct {
    const char* name;
    Selection setup;
    std::set<std::string> slashTexts;
  } rows[] = {
      {.name = "no slash in the selection",
       .setup = {.selection = "KPM59", .lesson = "5", .num = 3000},
       .slashTexts = {}},
      {.name = "P and M without O and R",
       .setup = {.selection = "KPM/59", .lesson = "6", .num = 3000},
       .slashTexts = {"P", "M", "MM", "5", "9"}},
      {.name = "portable, summit and low power",
       .setup = {.selection = "POTASRQM1/2", .lesson = "11", .num = 3000},
       .slashTexts = {"POTA", "SOTA", "QRP", "P", "M", "MM", "1", "2"}},
      // The only slash text starts with the only digit: such call signs
      // used to wait forever for a different one after a dangling "/".
      {.name = "only the call sign's own digit",
       .setup = {.selection = "K5/", .lesson = "3", .num = 3000},
       .slashTexts = {}},
      {.name = "the same digit twice",
       .setup = {.selection = "KM55/", .lesson = "5", .num = 3000},
       .slashTexts = {"M", "MM"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (uint64_t seed : kSeeds) {
      SCOPED_TRACE(seed);
      const Seen seen = checkCallSigns(row.setup, callSigns(row.setup, seed));
      EXPECT_EQ(seen.slashTexts, row.slashTexts);
      if (!row.slashTexts.empty()) {
        // About one call sign in nine gets a slash part.
        EXPECT_GT(seen.slashes, 3000 / 9 / 2);
        EXPECT_LT(seen.slashes, 3000 / 9 * 2);
      }
    }
  }
}

TEST(CallSignTest, SeedPinsTheOrderOfDraws) {
  EXPECT_EQ(callSigns({.selection = "KPM/59", .lesson = "6", .num = 12}, 7),
            "KK9K PP9PK/MM P9KP PP9PK K5P PM9MK M9MP KK9KK PK5MPP K5MMP P9M M5PM ");
}

TEST(CallSignTest, RefusedSelections) {
  const std::string noLetterOrDigit =
      "\nError: to use callSigns, the lesson # must be high enough to contain letters and digits, "
      "your's does not.";
  const std::string onlyQ =
      "\nError: to use callSigns, the lesson # must be high enough to contain a letter other than "
      "Q.";
  const auto below = [](const char* position) {
    return "\nError: to use callSigns, the lesson # must be greater than <" +
           std::string(position) + "> letters and digits, your's does not.";
  };
  const struct {
    const char* name;
    std::string selection;
    std::string lesson;
    std::string firstLine;
    std::string hint = kNoCallSignLesson;  // with the selection as the whole order
    std::string shown = selection;         // the selection as the message shows it
  } rows[] = {
      {.name = "letters only", .selection = "KMU", .lesson = "3", .firstLine = noLetterOrDigit},
      {.name = "digits and slash only",
       .selection = "12/",
       .lesson = "3",
       .firstLine = noLetterOrDigit},
      // The message showed the internal codes "{)" of the prosigns.
      {.name = "prosigns only",
       .selection = "{)",
       .lesson = "2",
       .firstLine = noLetterOrDigit,
       .shown = "<BT><AR>"},
      {.name = "Q without a digit", .selection = "Q", .lesson = "1", .firstLine = noLetterOrDigit},
      {.name = "all lessons",
       .selection = "KMURESNAPTLWI.JZ{FOY,VG5",
       .lesson = "0",
       .firstLine = below("23"),
       .hint = callSignLessons("24", "24"),
       .shown = "KMURESNAPTLWI.JZ<BT>FOY,VG5"},
      {.name = "a range reads as 0",
       .selection = "K5",
       .lesson = "1:2",
       .firstLine = below("1"),
       .hint = callSignLessons("2", "2")},
      {.name = "lesson below the digit",
       .selection = "KM5",
       .lesson = "1",
       .firstLine = below("2"),
       .hint = callSignLessons("3", "3")},
      // Lesson 2 (Q5) has a letter and a digit; the hint said it was lesson 3.
      {.name = "Q first, the letter after the digit",
       .selection = "Q5K",
       .lesson = "1:3",
       .firstLine = below("1"),
       .hint = callSignLessons("3", "3", "a letter other than Q")},
      {.name = "only Q", .selection = "Q5", .lesson = "2", .firstLine = onlyQ},
      {.name = "all letters Q", .selection = "QQ59", .lesson = "4", .firstLine = onlyQ},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TestRun t;
    t.run.lists.cgList = row.selection;
    t.run.lists.lessonOrder = decodeUtf8(row.selection);
    t.run.settings.lesson = row.lesson;
    t.run.settings.num = 10;
    EXPECT_EQ(exitCodeOf(t.run.console, [&] { testing::generate(t, doCallSigns); }), kExitUsage);
    EXPECT_EQ(t.out.str(), row.firstLine + "\n       lesson <" + row.lesson +
                               "> characters are: <" + row.shown + ">\n" + row.hint);
  }
}

// Positions count characters: two accented letters before the call-sign
// characters used to push the digit past a lesson number that selects it.
TEST(CallSignTest, PositionsCountCharactersNotBytes) {
  const Selection setup = {.selection = "ÄÖK5", .lesson = "4", .num = 20};
  checkCallSigns(setup, callSigns(setup, 1));
}

// The whole program on the smallest lesson files: a message and its exit
// code, or call signs; never a crash or a hang.
TEST(CallSignTest, SmallestSelections) {
  const struct {
    const char* name;
    std::string lessonFile;
    std::string lesson;
    int code;
    std::string out = {};  // empty: practice text expected
  } rows[] = {
      {.name = "one character",
       .lessonFile = "K",
       .lesson = "1",
       .code = kExitUsage,
       .out = "\nError: to use callSigns, the lesson # must be high enough to contain letters and "
              "digits, your's does not.\n       lesson <1> characters are: <K>\n" +
              kNoCallSignLesson},
      {.name = "two characters", .lessonFile = "K5", .lesson = "2", .code = kExitOk},
      {.name = "only letters",
       .lessonFile = "KMU",
       .lesson = "3",
       .code = kExitUsage,
       .out = "\nError: to use callSigns, the lesson # must be high enough to contain letters and "
              "digits, your's does not.\n       lesson <3> characters are: <KMU>\n" +
              kNoCallSignLesson},
      {.name = "only digits",
       .lessonFile = "12",
       .lesson = "2",
       .code = kExitUsage,
       .out = "\nError: to use callSigns, the lesson # must be high enough to contain letters and "
              "digits, your's does not.\n       lesson <2> characters are: <12>\n" +
              kNoCallSignLesson},
      {.name = "only Q",
       .lessonFile = "Q5",
       .lesson = "2",
       .code = kExitUsage,
       .out = "\nError: to use callSigns, the lesson # must be high enough to contain a letter "
              "other than Q.\n       lesson <2> characters are: <Q5>\n" +
              kNoCallSignLesson},
      {.name = "starting with 0", .lessonFile = "0K", .lesson = "2", .code = kExitOk},
      {.name = "prosigns only",
       .lessonFile = "<BT><AR>",
       .lesson = "2",
       .code = kExitUsage,
       .out = "\nError: to use callSigns, the lesson # must be high enough to contain letters and "
              "digits, your's does not.\n       lesson <2> characters are: <<BT><AR>>\n" +
              kNoCallSignLesson},
      {.name = "accented letters first", .lessonFile = "ÄÖK5", .lesson = "4", .code = kExitOk},
      {.name = "slash with its own digit only",
       .lessonFile = "K5/",
       .lesson = "3",
       .code = kExitOk},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    dir.write("lessonChars.txt", row.lessonFile);
    const Outcome o = runInProcess({"-callSigns", "-lesson=" + row.lesson}, dir.path());
    EXPECT_EQ(o.code, row.code);
    EXPECT_EQ(o.err, testing::bannerWithSeed());
    if (!row.out.empty()) {
      EXPECT_EQ(o.out, row.out);
    } else {
      ASSERT_EQ(o.out.back(), '\n');
      checkCallSigns(
          {.selection = encodeUtf8(decodeUtf8(row.lessonFile)), .lesson = row.lesson, .num = 100},
          prosignToCode(o.out));
    }
  }
}

}  // namespace
}  // namespace kc::testing
