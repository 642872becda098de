/*
 * Checks the pattern builders and the matcher they feed. wordPattern takes its character list by
 * reference and may rewrite it, while textPattern takes the list as given. Each pattern goes into
 * a TokenMatcher, whose classify sorts a token into accept, drop or unmatched. Table rows pin
 * single rules, a sweep tries every ASCII character alone, and a random test holds classify and
 * classifyAscii to the regular expression's verdict.
 */
#include "wordfile/patterns.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "util/random.h"

namespace kc {
namespace {

// List characters are literal members, not bracket syntax: caret, bracket, backslash and dash
// stand for themselves, and "?" counts only at a token's end. Two-letter prosign shapes are judged
// apart from the list, and lengths count characters, so the 4-byte "ÉÉ" fits min 2, max 2.
TEST(PatternTest, ListCharactersStandForThemselves) {
  struct Row {
    const char* name;
    std::u32string list;
    int64_t min, max;
    std::string token;
    Verdict verdict;
  };
  const Row rows[] = {
      {.name = "plain",
       .list = U"ABC",
       .min = 2,
       .max = 4,
       .token = "CAB",
       .verdict = Verdict::kAccept},
      {.name = "too short",
       .list = U"ABC",
       .min = 2,
       .max = 4,
       .token = "A",
       .verdict = Verdict::kUnmatched},
      {.name = "too long",
       .list = U"ABC",
       .min = 2,
       .max = 4,
       .token = "ABCAB",
       .verdict = Verdict::kUnmatched},
      {.name = "caret first is literal",
       .list = U"^A",
       .min = 1,
       .max = 3,
       .token = "^A",
       .verdict = Verdict::kAccept},
      {.name = "caret first negates nothing",
       .list = U"^A",
       .min = 1,
       .max = 3,
       .token = "B",
       .verdict = Verdict::kUnmatched},
      {.name = "bracket",
       .list = U"]A",
       .min = 1,
       .max = 3,
       .token = "A]",
       .verdict = Verdict::kAccept},
      {.name = "backslash",
       .list = U"\\A",
       .min = 1,
       .max = 3,
       .token = "\\A",
       .verdict = Verdict::kAccept},
      {.name = "dash is no range",
       .list = U"A-C",
       .min = 1,
       .max = 3,
       .token = "B",
       .verdict = Verdict::kUnmatched},
      {.name = "dash itself",
       .list = U"A-C",
       .min = 1,
       .max = 3,
       .token = "A-C",
       .verdict = Verdict::kAccept},
      {.name = "question mark trails",
       .list = U"AB?C",
       .min = 2,
       .max = 4,
       .token = "ABC?",
       .verdict = Verdict::kAccept},
      {.name = "question mark not inside",
       .list = U"AB?C",
       .min = 2,
       .max = 4,
       .token = "A?B",
       .verdict = Verdict::kUnmatched},
      {.name = "length in characters",
       .list = U"\u00C9A",
       .min = 2,
       .max = 2,
       .token = "\xC3\x89\xC3\x89",
       .verdict = Verdict::kAccept},
      {.name = "supported prosign",
       .list = U"ABC",
       .min = 2,
       .max = 4,
       .token = "<BT>",
       .verdict = Verdict::kAccept},
      {.name = "caret prosign",
       .list = U"ABC",
       .min = 2,
       .max = 4,
       .token = "^SK",
       .verdict = Verdict::kAccept},
      {.name = "unsupported prosign",
       .list = U"ABC",
       .min = 2,
       .max = 4,
       .token = "<QQ>",
       .verdict = Verdict::kDrop},
      {.name = "SOS is no two-letter shape",
       .list = U"ABC",
       .min = 2,
       .max = 4,
       .token = "<SOS>",
       .verdict = Verdict::kUnmatched},
      {.name = "only question marks",
       .list = U"??",
       .min = 1,
       .max = 3,
       .token = "?",
       .verdict = Verdict::kUnmatched},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Copied because wordPattern takes the list by reference and strips its question marks, which
    // would otherwise change the table row.
    std::u32string list = row.list;
    const TokenMatcher m(wordPattern(list, row.min, row.max));
    // ASSERT returns from the test body, so a refused pattern stops all later rows too.
    ASSERT_TRUE(m.ok());
    EXPECT_EQ(m.classify(row.token, false), row.verdict);
  }
}

TEST(PatternTest, EveryAsciiCharacterAloneMatchesOnlyItself) {
  // Starts at 1 to leave out NUL and stops at 0x7F, the last ASCII value.
  for (char32_t c = 1; c < 0x80; ++c) {
    SCOPED_TRACE(static_cast<int>(c));
    const std::string self(1, static_cast<char>(c));
    // 'A' is tried against "B" and every other character against "A", so the other token never
    // equals the character.
    const std::string other = c == 'A' ? "B" : "A";
    const TokenMatcher text(textPattern(std::u32string(1, c), 1, 1));
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text.classify(self, false), Verdict::kAccept);
    EXPECT_EQ(text.classify(other, false), Verdict::kUnmatched);
    // A word list loses its "?", so a lone "?" would leave it empty; only the text pattern is
    // checked for it.
    if (c == '?') continue;
    std::u32string list(1, c);
    const TokenMatcher word(wordPattern(list, 1, 1));
    ASSERT_TRUE(word.ok());
    EXPECT_EQ(word.classify(self, false), Verdict::kAccept);
    EXPECT_EQ(word.classify(other, false), Verdict::kUnmatched);
  }
}

// The class test must decide every token as the regular expression does:
// random tokens over characters that sit at the edges of each rule (class
// members and not, the trailing "?", prosign shapes, a letter outside
// ASCII, lower case), for lists and lengths of every kind, including
// lengths the regular expression refuses.
TEST(PatternTest, ClassTestAgreesWithTheRegex) {
  const std::u32string lists[] = {
      U"ABC",     U"AB?C", U"^A",   U"A-Za-z",
      U"\u00C9A", U"??",   U"]\\S", U"KMURESNAPTLWI.JZ=FOY,VG5/Q92H38B?47C1D60X",
      U"<>BT"};
  // Pairs are {min, max}, including min above max ({4, 2}) and extremes; ok() is not asserted
  // here, so matchers over refused lengths are compared as well.
  const std::pair<int64_t, int64_t> lengths[] = {{0, 0}, {1, 5},  {2, 4},   {3, 3},
                                                 {4, 2}, {0, 60}, {1, 1001}};
  const std::vector<std::string> pieces = {"A", "B",  "C", "?",        "<",       ">", "^",
                                           "T", "S",  "O", "Q",        "a",       "1", "-",
                                           "]", "\\", ".", "\xC3\x89", "\xC3\xA9"};
  // A fixed seed gives the same tokens on every run.
  Rng rng(11);
  int accepted = 0, dropped = 0;
  for (const std::u32string& list : lists) {
    for (const auto& [min, max] : lengths) {
      std::u32string wordList = list;
      const TokenMatcher word(wordPattern(wordList, min, max));
      const TokenMatcher text(textPattern(list, min, max));
      for (int round = 0; round < 400; ++round) {
        std::string token;
        const int64_t n = 1 + rng.rand(6);
        for (int64_t i = 0; i < n; ++i)
          token += pieces[static_cast<size_t>(rng.rand(static_cast<int64_t>(pieces.size())))];
        // Every seventh round turns the first two bytes into a prosign form, "<xy>" or "^xy", so
        // the prosign rules are met often.
        if (round % 7 == 0)
          token = rng.flipFlop() ? "<" + token.substr(0, 2) + ">" : "^" + token.substr(0, 2);
        for (const TokenMatcher* m : {&word, &text}) {
          SCOPED_TRACE(token);
          const Verdict expected = m->classifyByRegex(token, false);
          EXPECT_EQ(m->classify(token, false), expected);
          // A true second argument gives kUnmatched for any token and either matcher.
          EXPECT_EQ(m->classify(token, true), Verdict::kUnmatched);
          accepted += expected == Verdict::kAccept;
          dropped += expected == Verdict::kDrop;
          // classifyAscii is only for pure ASCII, so tokens holding any of the multi-byte pieces
          // stop here.
          if (token.find_first_of("\x80\xC3") != std::string::npos) continue;
          bool allInClass = true;
          // allInClass stays true only if every byte is in the class.
          for (char c : token) allInClass &= m->asciiUpperInClass(static_cast<unsigned char>(c));
          // The scan hands this test upper-cased tokens only.
          if (token.find('a') != std::string::npos) continue;
          // The ASCII path, given the class result worked out above, must agree with the regex.
          EXPECT_EQ(m->classifyAscii(token, allInClass), expected);
        }
      }
    }
  }
  // The cases were not all one verdict.
  EXPECT_GT(accepted, 1000);
  // Classifications number 9 lists × 7 lengths × 400 rounds × 2 matchers = 50400, so these floors
  // ask only for a small share of each verdict.
  EXPECT_GT(dropped, 50);
}

TEST(PatternTest, WordListLosesItsQuestionMarks) {
  std::u32string list = U"A?B?";
  // The pattern is thrown away; only the rewrite of the list is checked: each "?" goes and the
  // other characters keep their order.
  wordPattern(list, 1, 2);
  EXPECT_EQ(list, U"AB");
}

TEST(PatternTest, TextListTakesCaretAndAngles) {
  // A text list takes caret and angle brackets as token characters, so "A<B" passes though "<" is
  // not in the list.
  const TokenMatcher m(textPattern(U"ABT", 1, 5));
  EXPECT_EQ(m.classify("A<B", false), Verdict::kAccept);
  EXPECT_EQ(m.classify("<BT>", false), Verdict::kAccept);
  // "<AB>" has prosign shape and is dropped, while "<QQ>" is unmatched here even though a word
  // list over "ABC" dropped it.
  EXPECT_EQ(m.classify("<AB>", false), Verdict::kDrop);
  EXPECT_EQ(m.classify("<QQ>", false), Verdict::kUnmatched);
  EXPECT_EQ(m.classify("AB", true), Verdict::kUnmatched);
}

}  // namespace
}  // namespace kc
