#include "wordfile/tokenScanner.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "util/random.h"
#include "util/utf8.h"
#include "wordfile/normalizer.h"
#include "wordfile/samplers.h"
#include "wordfile/wholeText.h"

namespace kc {
namespace {

// Collects what a scan hands over, for comparing scans.
struct Recorder : TokenVisitor {
  bool accept(const Word& w) override {
    tokens.emplace_back(w.text);
    return true;
  }
  std::vector<std::string> tokens;
};

std::vector<std::string> scanAll(const std::string& text, const ScanLimits& limits,
                                 bool* unmatched) {
  std::istringstream in(text);
  const TokenMatcher m(textPattern(U"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1, 5));
  Recorder r;
  scanTokens(in, m, 1, r, limits);
  if (unmatched != nullptr) *unmatched = r.unmatched;
  return r.tokens;
}

// Expects the scan of text to hand over the accepted tokens of the whole
// text, normalised at once, and to flag a token that fails; returns how
// many were accepted.
size_t expectScanOfWholeText(const std::string& text, const TokenMatcher& m) {
  std::vector<std::string> expected;
  bool someUnmatched = false;
  for (const std::string& t : wholeText(text)) {
    const Verdict v = m.classify(t, countChars(t) > kMaxTokenChars);
    if (v == Verdict::kAccept) expected.push_back(t);
    someUnmatched = someUnmatched || v == Verdict::kUnmatched;
  }
  std::istringstream in(text);
  Recorder r;
  scanTokens(in, m, 1, r);
  EXPECT_EQ(r.tokens, expected);
  EXPECT_EQ(r.unmatched, someUnmatched);
  return expected.size();
}

TEST(ScanTokensTest, ChunkSizeChangesNothing) {
  std::string text;
  Rng rng(3);
  const std::vector<std::string> words = {"cat", "dog's", "x-ray", "Tree", "ab12", "quite-long-one",
                                          "zz",  "\xFF",  "<bt>",  "n't'"};
  for (int i = 0; i < 3000; ++i) {
    text += words[static_cast<size_t>(rng.rand(static_cast<int64_t>(words.size())))];
    text += rng.rand(5) == 0 ? "\n" : " ";
  }
  text += std::string(5000, 'q') + "-a " + std::string(9000, 'b') + "-cat";  // long raw tokens
  std::vector<std::string> expected;
  for (const auto& t : wholeText(text)) {
    if (t.size() <= 5 && t.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ^<>") == std::string::npos)
      expected.push_back(t);
  }
  bool unmatched = false;
  EXPECT_EQ(scanAll(text, ScanLimits{}, &unmatched), expected);
  EXPECT_TRUE(unmatched);
  for (size_t chunk : {1, 7, 64, 4097}) {
    SCOPED_TRACE(chunk);
    EXPECT_EQ(scanAll(text, ScanLimits{.chunkBytes = chunk}, nullptr), expected);
  }
}

TEST(ScanTokensTest, EveryByteSplitsAsTheWholeTextDoes) {
  // Each byte value inside a token, at shifting places in the 64-byte
  // blocks the scan looks at: the scan must cut where the whole-text stages
  // cut. The list takes every ASCII character but NUL, so that almost
  // every token is accepted and a wrong cut shows.
  std::u32string list = U"\uFFFD";
  for (char32_t c = 1; c < 0x80; ++c) list.push_back(c);
  const TokenMatcher m(textPattern(list, 1, 80));
  std::string text;
  for (int b = 0; b < 256; ++b) {
    text += std::string(static_cast<size_t>(b % 60), 'x') + "ab";
    text.push_back(static_cast<char>(b));
    text += "cd ";
  }
  std::vector<std::string> expected;
  for (const std::string& t : wholeText(text))
    if (m.classify(t, countChars(t) > kMaxTokenChars) == Verdict::kAccept) expected.push_back(t);
  ASSERT_GT(expected.size(), 250u);
  for (size_t chunk : {size_t{1} << 20, size_t{7}}) {
    SCOPED_TRACE(chunk);
    std::istringstream in(text);
    Recorder r;
    scanTokens(in, m, 1, r, ScanLimits{.chunkBytes = chunk});
    EXPECT_EQ(r.tokens, expected);
  }
}

TEST(ScanTokensTest, MarksCleanAsTheWholeTextDoes) {
  // Marks that only vanish are left out where they stand; any other mark
  // has the keys tried on the raw bytes in table order.
  struct Row {
    const char* name;
    std::string text;
  };
  const Row rows[] = {
      {.name = "vanishing marks",
       .text = "(cat) dog! \"tree\" ab:cd a;b |x| {y} `z` #1 $2 %3 &4 *5"},
      {.name = "only vanishing marks", .text = "!!! () \"\" ;"},
      {.name = "a mark removed first would make a key", .text = "don't!' DON'T!' don't' i!'ll"},
      {.name = "contractions", .text = "it's I'D i'm y've U'VE i've i'll 're n't' O'Neil"},
      {.name = "splitting marks", .text = "x-ray X-RAY u-turn a-b-c a_b -- __ - 'x' ''"},
      {.name = "both kinds", .text = "(it's) \"x-ray!\" don't! (a_b)"},
      {.name = "marks and wide bytes",
       .text = "caf\xC3\xA9! \xE2\x80\x9Cit's\xE2\x80\x9D na\xC3\xAFve-x"},
  };
  const TokenMatcher m(textPattern(U"ABCDEFGHIJKLMNOPQRSTUVWXYZ12345!", 1, 6));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    expectScanOfWholeText(row.text, m);
  }
}

TEST(ScanTokensTest, AccentedLettersAsTheWholeTextDoes) {
  // Tokens of ASCII and U+00C0 to U+00FF are upper-cased by a table of
  // their own; every such character, and what only looks like one, must
  // come out as the whole text's normalising makes it.
  std::string every;
  for (int b = 0x80; b <= 0xBF; ++b) every += std::string("a\xC3") + static_cast<char>(b) + "b ";
  std::string longWord;
  for (int i = 0; i < 70; ++i) longWord += "\xC3\xA9";
  struct Row {
    const char* name;
    std::string text;
  };
  const Row rows[] = {
      {.name = "every character", .text = every},
      {.name = "words",
       .text = "caf\xC3\xA9 CAF\xC3\x89 stra\xC3\x9F"
               "e \xC3\xBF"
               "es na\xC3\xAFve <\xC3\xA9>"},
      {.name = "too long",
       .text = longWord + " " + longWord.substr(0, 128) + " x" + longWord.substr(0, 126)},
      {.name = "broken sequences",
       .text = "a\xC3 \xC3z \xC3\xC3\xA9 \xC3\xA9\xC3 \xA9"
               "a \xC4\x80 \xC3\xA9"},
      {.name = "beside other characters",
       .text = "\xC3\xA9\xE2\x80\x99s \xC3\xA9\xC2\xA0x \xC3\xA9\xCC\x81"},
  };
  std::u32string list = U"ABCDEFGHIJKLMNOPQRSTUVWXYZ\u00C9\u00C4\u00DF\u0178\u00CF<>";
  const TokenMatcher m(wordPattern(list, 1, 64));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_GT(expectScanOfWholeText(row.text, m), 0u);
  }
}

TEST(ScanTokensTest, RepeatsAreSkippedOnlyWhenTheyChangeNothing) {
  // A set of distinct words may be spared the repeats, but never a word
  // that differs from an earlier one, even in its ninth byte or its case.
  struct SetRecorder : TokenVisitor {
    SetRecorder() { repeatsChangeNothing = true; }
    bool accept(const Word& w) override {
      words.emplace(w.text);
      return true;
    }
    std::set<std::string> words;
  };
  std::string text;
  for (int r = 0; r < 3; ++r)
    text +=
        "abcdefghij abcdefghik abcdefgh ABCDEFGH abcdefghijklmnop abcdefghijklmnoq "
        "abcdefghijklmnopq it's (cat) cat ";
  const TokenMatcher m(textPattern(U"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1, 20));
  std::istringstream in(text);
  SetRecorder r;
  scanTokens(in, m, 1, r);
  EXPECT_EQ(r.words,
            (std::set<std::string>{"ABCDEFGHIJ", "ABCDEFGHIK", "ABCDEFGH", "ABCDEFGHIJKLMNOP",
                                   "ABCDEFGHIJKLMNOQ", "ABCDEFGHIJKLMNOPQ", "IT", "IS", "CAT"}));
  EXPECT_FALSE(r.unmatched);
}

TEST(ScanTokensTest, RepeatedMarkedTokensKeepTheirRanks) {
  // Tokens with marks are remembered from one meeting to the next; a
  // repeat must hand on the same tokens with the ranks of their texts.
  struct RankRecorder : TokenVisitor {
    RankRecorder() { wantsRank = true; }
    bool accept(const Word& w) override {
      words.emplace_back(std::string(w.text), w.rank);
      return true;
    }
    std::vector<std::pair<std::string, uint64_t>> words;
  };
  std::string text;
  for (int i = 0; i < 50; ++i) text += "it's (dog) x-ray \"cat\" ";
  const TokenMatcher m(textPattern(U"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1, 5));
  std::istringstream in(text);
  RankRecorder r;
  scanTokens(in, m, 77, r);
  ASSERT_EQ(r.words.size(), 250u);
  const std::vector<std::string> round = {"IT", "IS", "DOG", "XRAY", "CAT"};
  for (size_t i = 0; i < r.words.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r.words[i].first, round[i % round.size()]);
    EXPECT_EQ(r.words[i].second, hashBytes(r.words[i].first, 77));
  }
}

TEST(ScanTokensTest, UnmatchedFlagOnlyForTokensThatFail) {
  bool unmatched = true;
  EXPECT_EQ(scanAll("  cat\t\r\ndog  ", ScanLimits{}, &unmatched),
            (std::vector<std::string>{"CAT", "DOG"}));
  EXPECT_FALSE(unmatched);
  EXPECT_TRUE(scanAll("", ScanLimits{}, &unmatched).empty());
  EXPECT_FALSE(unmatched);
  EXPECT_TRUE(scanAll("toolongword", ScanLimits{}, &unmatched).empty());
  EXPECT_TRUE(unmatched);
}

TEST(ScanTokensTest, FirstTokensStopsOrCountsOn) {
  const TokenMatcher m(textPattern(U"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1, 5));
  {
    std::istringstream in("a b c d e f");
    FirstTokens first(3, false);
    scanTokens(in, m, 1, first);
    EXPECT_EQ(first.head, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(first.count, 3);
  }
  {
    std::istringstream in("a b c d e f");
    FirstTokens first(3, true);
    scanTokens(in, m, 1, first);
    EXPECT_EQ(first.head, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(first.count, 6);
  }
}

TEST(ScanTokensTest, DistinctSampleHoldsEachWordOnce) {
  // Every token reaches the sample in the scan's own buffer, so a word met
  // again must be recognised by its text.
  std::string text;
  for (int r = 0; r < 5; ++r)
    for (char c = 'a'; c <= 'z'; ++c) text += std::string(3, c) + " ";
  std::istringstream in(text);
  const TokenMatcher m(textPattern(U"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1, 5));
  DistinctSample s(5);
  scanTokens(in, m, 11, s, ScanLimits{.chunkBytes = 16});
  const auto got = s.words();
  EXPECT_EQ(got.size(), 5u);
  EXPECT_EQ(std::set<std::string>(got.begin(), got.end()).size(), 5u);
}

}  // namespace
}  // namespace kc
