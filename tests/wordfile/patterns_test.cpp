#include "wordfile/patterns.h"

#include <gtest/gtest.h>

namespace kc {
namespace {

TEST(PatternTest, ListCharactersStandForThemselves) {
  struct Row {
    const char* name;
    std::u32string list;
    int64_t min, max;
    std::string token;
    Verdict verdict;
  };
  const Row rows[] = {
      {.name = "plain", .list = U"ABC", .min = 2, .max = 4, .token = "CAB", .verdict = Verdict::kAccept},
      {.name = "too short", .list = U"ABC", .min = 2, .max = 4, .token = "A", .verdict = Verdict::kUnmatched},
      {.name = "too long", .list = U"ABC", .min = 2, .max = 4, .token = "ABCAB", .verdict = Verdict::kUnmatched},
      {.name = "caret first is literal", .list = U"^A", .min = 1, .max = 3, .token = "^A", .verdict = Verdict::kAccept},
      {.name = "caret first negates nothing", .list = U"^A", .min = 1, .max = 3, .token = "B", .verdict = Verdict::kUnmatched},
      {.name = "bracket", .list = U"]A", .min = 1, .max = 3, .token = "A]", .verdict = Verdict::kAccept},
      {.name = "backslash", .list = U"\\A", .min = 1, .max = 3, .token = "\\A", .verdict = Verdict::kAccept},
      {.name = "dash is no range", .list = U"A-C", .min = 1, .max = 3, .token = "B", .verdict = Verdict::kUnmatched},
      {.name = "dash itself", .list = U"A-C", .min = 1, .max = 3, .token = "A-C", .verdict = Verdict::kAccept},
      {.name = "question mark trails", .list = U"AB?C", .min = 2, .max = 4, .token = "ABC?", .verdict = Verdict::kAccept},
      {.name = "question mark not inside", .list = U"AB?C", .min = 2, .max = 4, .token = "A?B", .verdict = Verdict::kUnmatched},
      {.name = "length in characters", .list = U"\u00C9A", .min = 2, .max = 2, .token = "\xC3\x89\xC3\x89", .verdict = Verdict::kAccept},
      {.name = "supported prosign", .list = U"ABC", .min = 2, .max = 4, .token = "<BT>", .verdict = Verdict::kAccept},
      {.name = "caret prosign", .list = U"ABC", .min = 2, .max = 4, .token = "^SK", .verdict = Verdict::kAccept},
      {.name = "unsupported prosign", .list = U"ABC", .min = 2, .max = 4, .token = "<QQ>", .verdict = Verdict::kDrop},
      {.name = "SOS is no two-letter shape", .list = U"ABC", .min = 2, .max = 4, .token = "<SOS>", .verdict = Verdict::kUnmatched},
      {.name = "only question marks", .list = U"??", .min = 1, .max = 3, .token = "?", .verdict = Verdict::kUnmatched},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::u32string list = row.list;
    const TokenMatcher m(wordPattern(list, row.min, row.max));
    ASSERT_TRUE(m.ok());
    EXPECT_EQ(m.classify(row.token, false), row.verdict);
  }
}

TEST(PatternTest, EveryAsciiCharacterAloneMatchesOnlyItself) {
  for (char32_t c = 1; c < 0x80; ++c) {
    SCOPED_TRACE(static_cast<int>(c));
    const std::string self(1, static_cast<char>(c));
    const std::string other = c == 'A' ? "B" : "A";
    const TokenMatcher text(textPattern(std::u32string(1, c), 1, 1));
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text.classify(self, false), Verdict::kAccept);
    EXPECT_EQ(text.classify(other, false), Verdict::kUnmatched);
    if (c == '?') continue;
    std::u32string list(1, c);
    const TokenMatcher word(wordPattern(list, 1, 1));
    ASSERT_TRUE(word.ok());
    EXPECT_EQ(word.classify(self, false), Verdict::kAccept);
    EXPECT_EQ(word.classify(other, false), Verdict::kUnmatched);
  }
}

TEST(PatternTest, WordListLosesItsQuestionMarks) {
  std::u32string list = U"A?B?";
  wordPattern(list, 1, 2);
  EXPECT_EQ(list, U"AB");
}

TEST(PatternTest, TextListTakesCaretAndAngles) {
  const TokenMatcher m(textPattern(U"ABT", 1, 5));
  EXPECT_EQ(m.classify("A<B", false), Verdict::kAccept);
  EXPECT_EQ(m.classify("<BT>", false), Verdict::kAccept);
  EXPECT_EQ(m.classify("<AB>", false), Verdict::kDrop);
  EXPECT_EQ(m.classify("<QQ>", false), Verdict::kUnmatched);
  EXPECT_EQ(m.classify("AB", true), Verdict::kUnmatched);
}

}  // namespace
}  // namespace kc
