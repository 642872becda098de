/*
 * Checks the streaming word file stages against simpler references. TokenNormalizer output, fed in
 * pieces of several sizes, must equal wholeText, which runs lower-casing, cleanup, upper-casing
 * and splitting on the whole text at once. Matchers built by wordPattern and textPattern are
 * checked on how they classify tokens. scanTokens must hand the same tokens to its visitors
 * whatever the chunk and cache limits. TokenSample and DistinctSample must keep each token or word
 * with about equal odds.
 */
#include "wordfile/wordFilter.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "util/random.h"
#include "util/utf8.h"

namespace kc {
namespace {

// The stages done one after the other on the whole text: what the
// streaming normalizer must equal.
std::vector<std::string> wholeText(std::string_view text) {
  // Static, so the cleanup table is built on the first call only and reused by every later call.
  static const Replacer cleanup(cleanupTable());
  // Cleanup works on lower-cased text; upper-casing and splitting on white space come after it, so
  // the fields come out upper-case.
  return splitFields(toUpper(cleanup.apply(toLower(text))));
}

// The tokens of the normalizer fed in pieces of the given size (0: whole).
std::vector<std::string> streamed(std::string_view text, size_t piece) {
  std::vector<std::string> out;
  // The too-long flag is ignored here; tokens are collected in the order they are handed over.
  TokenNormalizer n([&out](std::string_view t, bool) { out.emplace_back(t); });
  // A piece of size+1 feeds the text as one piece and keeps the step nonzero, since adding 0 to i
  // in the loop below would never end.
  if (piece == 0) piece = text.size() + 1;
  // substr clamps the last piece: "abcde" with piece 2 is fed as "ab", "cd", "e".
  for (size_t i = 0; i < text.size(); i += piece) n.feed(text.substr(i, piece));
  // finish hands over the token still held at the end, such as a last word with no white space
  // after it.
  n.finish();
  return out;
}

std::string join(const std::vector<std::string>& v) {
  std::string s;
  // An empty vector joins to "", which the empty and punctuation-only rows expect.
  for (const auto& t : v) s += (s.empty() ? "" : "|") + t;
  return s;
}

TEST(TokenNormalizerTest, CleansLikeTheWholeTextStages) {
  struct Row {
    const char* name;
    std::string text;
    std::string tokens;
  };
  const Row rows[] = {
      {.name = "contraction, comma and hyphen", .text = "Don't stop, x-ray!", .tokens = "DONT|STOP,|XRAY"},
      {.name = "contractions", .text = "It's I'd can't", .tokens = "IT|IS|I|WOULD|CANT"},
      {.name = "closing quote", .text = "don't' it's'", .tokens = "DO|NOT|IT|IS"},
      {.name = "hyphen splits", .text = "Apollo-11 a_b", .tokens = "APOLLO|11|A|B"},
      {.name = "u-turn first", .text = "U-Turn", .tokens = "UTURN"},
      {.name = "prosigns", .text = "<bt> ^ar <qq>", .tokens = "<BT>|^AR|<QQ>"},
      {.name = "kept marks", .text = "U.S. what? a/b [x] ~", .tokens = "U.S.|WHAT?|A/B|[X]|~"},
      {.name = "invalid bytes", .text = "caf\xE9 \xFF\xFE", .tokens = "CAF\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD"},
      {.name = "cut sequence", .text = "a\xE2\x82 b", .tokens = "A\xEF\xBF\xBD\xEF\xBF\xBD|B"},
      {.name = "unicode space", .text = "one\xC2\xA0two\xE2\x80\x83three", .tokens = "ONE|TWO|THREE"},
      {.name = "dotted capital I", .text = "\xC4\xB0'm", .tokens = "I|AM"},
      {.name = "only punctuation", .text = "!!! --- ''", .tokens = ""},
      {.name = "empty", .text = "", .tokens = ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(join(wholeText(row.text)), row.tokens);
    // Pieces of 1, 2 and 3 bytes cut the multi-byte and invalid sequences in the rows at each
    // possible place, and piece 0 feeds the whole text at once.
    for (size_t piece : {0, 1, 2, 3, 5})
      EXPECT_EQ(join(streamed(row.text, piece)), row.tokens) << "piece " << piece;
  }
}

TEST(TokenNormalizerTest, RandomTextsInRandomPiecesMatchTheWholeText) {
  // Pieces of keys, white space, multi-byte and invalid sequences, so that
  // keys and sequences are cut at every kind of place.
  const std::vector<std::string> parts = {"x-ray", "u-", "turn", "n't'", "'s", "'", "i'", "ll",
                                          "-", "_", " ", "\t", "\xC2\xA0", "\xC3\xA9", "\xE2\x82",
                                          "\xAC", "\xFF", "ab", "Q", "!", "{", "ve", "y", "'re"};
  // Fixed seed, so each run builds the same 300 texts.
  Rng rng(7);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int64_t n = rng.rand(20);
    for (int64_t i = 0; i < n; ++i) text += parts[static_cast<size_t>(rng.rand(static_cast<int64_t>(parts.size())))];
    // A piece of 0 feeds the whole text at once, as in streamed.
    const auto piece = static_cast<size_t>(rng.rand(6));
    // ASSERT stops at the first mismatch and prints the text that caused it.
    ASSERT_EQ(join(streamed(text, piece)), join(wholeText(text))) << "text " << text;
  }
}

TEST(TokenNormalizerTest, LongTokensAreCutAndFlagged) {
  std::vector<std::pair<size_t, bool>> seen;
  TokenNormalizer n([&seen](std::string_view t, bool tooLong) {
    seen.emplace_back(countChars(t), tooLong);
  });
  // The first run is exactly at the limit, the second is one over, and the third is far over; "-d"
  // is split off by the hyphen, so d arrives as its own token.
  n.feed(std::string(kMaxTokenChars, 'a') + " " + std::string(kMaxTokenChars + 1, 'b') + " " +
         std::string(100000, 'c') + "-d");
  n.finish();
  const std::vector<std::pair<size_t, bool>> expected = {
      {kMaxTokenChars, false}, {kMaxTokenChars, true}, {kMaxTokenChars, true}, {1, false}};
  EXPECT_EQ(seen, expected);
}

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
    // wordPattern takes the list by non-const reference and can change it, as
    // WordListLosesItsQuestionMarks shows, so a copy of the row's list is passed.
    std::u32string list = row.list;
    const TokenMatcher m(wordPattern(list, row.min, row.max));
    // ASSERT stops the row before classify is called on a matcher that failed to build.
    ASSERT_TRUE(m.ok());
    // The second argument is false here; TextListTakesCaretAndAngles shows that true makes even a
    // fitting token unmatched.
    EXPECT_EQ(m.classify(row.token, false), row.verdict);
  }
}

TEST(PatternTest, EveryAsciiCharacterAloneMatchesOnlyItself) {
  for (char32_t c = 1; c < 0x80; ++c) {
    SCOPED_TRACE(static_cast<int>(c));
    const std::string self(1, static_cast<char>(c));
    // 'B' serves as the other character only when c is 'A' itself.
    const std::string other = c == 'A' ? "B" : "A";
    const TokenMatcher text(textPattern(std::u32string(1, c), 1, 1));
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text.classify(self, false), Verdict::kAccept);
    EXPECT_EQ(text.classify(other, false), Verdict::kUnmatched);
    // wordPattern strips '?' from its list, which would leave nothing to match, so '?' is tested
    // with textPattern only.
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
  // The return value is discarded; only the change made to the caller's list is checked.
  wordPattern(list, 1, 2);
  EXPECT_EQ(list, U"AB");
}

TEST(PatternTest, TextListTakesCaretAndAngles) {
  const TokenMatcher m(textPattern(U"ABT", 1, 5));
  // With textPattern, '<' inside a plain token is accepted even though the list holds only A, B
  // and T.
  EXPECT_EQ(m.classify("A<B", false), Verdict::kAccept);
  EXPECT_EQ(m.classify("<BT>", false), Verdict::kAccept);
  // <AB> and <QQ> get different verdicts, Drop and Unmatched, even though neither is <BT>.
  EXPECT_EQ(m.classify("<AB>", false), Verdict::kDrop);
  EXPECT_EQ(m.classify("<QQ>", false), Verdict::kUnmatched);
  EXPECT_EQ(m.classify("AB", true), Verdict::kUnmatched);
}

// Collects what a scan hands over, for comparing scans.
struct Recorder : TokenVisitor {
  // Returning true on each word lets the scan go on to the end of the input.
  bool accept(Word& w) override {
    tokens.push_back(w.text);
    return true;
  }
  std::vector<std::string> tokens;
};

// The matcher accepts one to five letters A to Z; the unmatched flag is read from the TokenVisitor
// base after the scan.
std::vector<std::string> scanAll(const std::string& text, const ScanLimits& limits, bool* unmatched) {
  std::istringstream in(text);
  const TokenMatcher m(textPattern(U"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1, 5));
  Recorder r;
  scanTokens(in, m, 1, r, limits);
  if (unmatched != nullptr) *unmatched = r.unmatched;
  return r.tokens;
}

TEST(ScanTokensTest, ChunkSizeAndCacheBudgetChangeNothing) {
  std::string text;
  Rng rng(3);
  const std::vector<std::string> words = {"cat", "dog's", "x-ray", "Tree", "ab12", "quite-long-one",
                                          "zz", "\xFF", "<bt>", "n't'"};
  for (int i = 0; i < 3000; ++i) {
    text += words[static_cast<size_t>(rng.rand(static_cast<int64_t>(words.size())))];
    // About one separator in five is a newline, so tokens are split by both kinds of white space.
    text += rng.rand(5) == 0 ? "\n" : " ";
  }
  // The q and b runs are far too long to match, but the hyphen splits off A and CAT, which must
  // still be found after the long runs.
  text += std::string(5000, 'q') + "-a " + std::string(9000, 'b') + "-cat";  // long raw tokens
  std::vector<std::string> expected;
  for (const auto& t : wholeText(text)) {
    // Mirrors the matcher: at most 5 bytes and only letters, ^, < and >; tokens like AB12 or the
    // replacement character from \xFF are left out.
    if (t.size() <= 5 && t.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ^<>") == std::string::npos)
      expected.push_back(t);
  }
  bool unmatched = false;
  EXPECT_EQ(scanAll(text, ScanLimits{}, &unmatched), expected);
  // Tokens such as AB12 fail the matcher, so the flag must be set.
  EXPECT_TRUE(unmatched);
  for (size_t chunk : {1, 7, 64, 4097}) {
    SCOPED_TRACE(chunk);
    // Tiny chunks cut tokens across reads, and a one-byte cache budget forces the caches to be
    // dropped, yet neither may change the result.
    EXPECT_EQ(scanAll(text, ScanLimits{.chunkBytes = chunk, .cacheBytes = 1}, nullptr), expected);
  }
}

TEST(ScanTokensTest, UnmatchedFlagOnlyForTokensThatFail) {
  // Starts true, so the false checks below show that the scan itself clears the flag.
  bool unmatched = true;
  EXPECT_EQ(scanAll("  cat\t\r\ndog  ", ScanLimits{}, &unmatched),
            (std::vector<std::string>{"CAT", "DOG"}));
  EXPECT_FALSE(unmatched);
  EXPECT_TRUE(scanAll("", ScanLimits{}, &unmatched).empty());
  EXPECT_FALSE(unmatched);
  // Eleven letters is over the five-letter maximum, so nothing is kept and the flag is set.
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
    // With false the scan stops once three tokens are held, so the count stays at 3.
    EXPECT_EQ(first.count, 3);
  }
  {
    std::istringstream in("a b c d e f");
    FirstTokens first(3, true);
    scanTokens(in, m, 1, first);
    EXPECT_EQ(first.head, (std::vector<std::string>{"A", "B", "C"}));
    // With true the head still holds three tokens, but all six are counted.
    EXPECT_EQ(first.count, 6);
  }
}

// Runs a sampler over the tokens 0..n-1 (with the given repeats).
template <typename Sampler>
void sampleOf(Sampler& s, int n, int repeats) {
  std::vector<Word> words(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    words[static_cast<size_t>(i)].text = std::to_string(i);
    // The rank comes from the text and a fixed seed, so each repeat of a token carries the same
    // rank.
    words[static_cast<size_t>(i)].rank = hashBytes(words[static_cast<size_t>(i)].text, 99);
  }
  for (int r = 0; r < repeats; ++r)
    for (auto& w : words) s.accept(w);
}

TEST(TokenSampleTest, HoldsAllInOrderWhileFewAndSamplesUniformly) {
  Shuffler shuffler(5);
  TokenSample few(10, shuffler);
  sampleOf(few, 4, 2);
  // With fewer tokens than the capacity of 10, every token is kept in arrival order, repeats
  // included.
  EXPECT_EQ(few.items, (std::vector<std::string>{"0", "1", "2", "3", "0", "1", "2", "3"}));

  // Two of twenty tokens, 4000 times: each token is kept about 400 times.
  std::map<std::string, int> kept;
  for (int trial = 0; trial < 4000; ++trial) {
    // The shuffler is shared, so each trial draws differently; 4000 trials keeping 2 of 20 gives
    // 4000 × 2 / 20 = 400 per token.
    TokenSample s(2, shuffler);
    sampleOf(s, 20, 1);
    ASSERT_EQ(s.items.size(), 2u);
    // Each token is fed once, so the two kept items must differ.
    ASSERT_NE(s.items[0], s.items[1]);
    for (const auto& t : s.items) ++kept[t];
  }
  ASSERT_EQ(kept.size(), 20u);
  for (const auto& [token, count] : kept) {
    SCOPED_TRACE(token);
    EXPECT_GT(count, 300);
    EXPECT_LT(count, 500);
  }
}

TEST(DistinctSampleTest, KeepsDistinctWordsUniformly) {
  DistinctSample all(10);
  // Six words fed three times each must come out once each.
  sampleOf(all, 6, 3);
  const auto allWords = all.words();
  EXPECT_EQ(std::set<std::string>(allWords.begin(), allWords.end()),
            (std::set<std::string>{"0", "1", "2", "3", "4", "5"}));

  // Three of twelve words under 3000 seeds: each word about 750 times.
  std::map<std::string, int> kept;
  for (uint64_t seed = 0; seed < 3000; ++seed) {
    std::vector<Word> words(12);
    for (size_t i = 0; i < words.size(); ++i) {
      words[i].text = "w" + std::to_string(i);
      // Only the seed changes between trials, so the spread of kept words comes from the ranks
      // alone; 3000 × 3 / 12 = 750 per word.
      words[i].rank = hashBytes(words[i].text, seed);
    }
    DistinctSample s(3);
    // Each word is fed three times; repeats must not raise its odds of being kept.
    for (int r = 0; r < 3; ++r)
      for (auto& w : words) s.accept(w);
    const auto got = s.words();
    ASSERT_EQ(std::set<std::string>(got.begin(), got.end()).size(), 3u);
    for (const auto& w : got) ++kept[w];
  }
  ASSERT_EQ(kept.size(), 12u);
  for (const auto& [word, count] : kept) {
    SCOPED_TRACE(word);
    EXPECT_GT(count, 600);
    EXPECT_LT(count, 900);
  }
}

TEST(DistinctSampleTest, SurvivesTheWordTableBeingDropped) {
  // A budget of one byte drops the tables before every new raw token; the
  // sample must still hold each word once.
  std::string text;
  for (int r = 0; r < 5; ++r)
    for (char c = 'a'; c <= 'z'; ++c) text += std::string(3, c) + " ";
  std::istringstream in(text);
  const TokenMatcher m(textPattern(U"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1, 5));
  DistinctSample s(5);
  scanTokens(in, m, 11, s, ScanLimits{.chunkBytes = 16, .cacheBytes = 1});
  const auto got = s.words();
  // Exactly five distinct words are kept despite the repeats and the dropped tables.
  EXPECT_EQ(got.size(), 5u);
  EXPECT_EQ(std::set<std::string>(got.begin(), got.end()).size(), 5u);
}

}  // namespace
}  // namespace kc
