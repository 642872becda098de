/*
 * Checks that TokenNormalizer, fed text in pieces of any size, yields the tokens wholeText gives
 * for the whole text, and that RawTokenNormalizer on one raw token matches the stream. streamed
 * gathers the tokens the callback receives and join puts "|" between them, so no tokens join to
 * "". Fixed rows show the cleaning rules, seeded random texts cut keys and UTF-8 sequences at
 * every kind of place, and the last test shows how over-long tokens are cut and flagged.
 */
#include "wordfile/normalizer.h"

#include <gtest/gtest.h>

#include "util/random.h"
#include "util/utf8.h"
#include "wordfile/wholeText.h"

namespace kc {
namespace {

// The tokens of the normalizer fed in pieces of the given size (0: whole).
std::vector<std::string> streamed(std::string_view text, size_t piece) {
  std::vector<std::string> out;
  TokenNormalizer n([&out](std::string_view t, bool) { out.emplace_back(t); });
  // Piece 0 becomes one more than the length, so the loop feeds the text in a single call; empty
  // text feeds nothing and only finish runs.
  if (piece == 0) piece = text.size() + 1;
  // substr shortens the last piece: 7 bytes in pieces of 3 go in as 3, 3 and 1.
  for (size_t i = 0; i < text.size(); i += piece) n.feed(text.substr(i, piece));
  n.finish();
  return out;
}

std::string join(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& t : v) s += (s.empty() ? "" : "|") + t;
  return s;
}

TEST(TokenNormalizerTest, CleansLikeTheWholeTextStages) {
  struct Row {
    const char* name;
    std::string text;
    std::string tokens;
  };
  // Apostrophes are not handled one way: "Don't" becomes DONT but "don't'" with a closing quote
  // becomes DO and NOT, while "It's" becomes IT and IS.
  const Row rows[] = {
      {.name = "contraction, comma and hyphen",
       .text = "Don't stop, x-ray!",
       .tokens = "DONT|STOP,|XRAY"},
      {.name = "contractions", .text = "It's I'd can't", .tokens = "IT|IS|I|WOULD|CANT"},
      {.name = "closing quote", .text = "don't' it's'", .tokens = "DO|NOT|IT|IS"},
      // Typographic quotes stayed in the words, which then matched nothing.
      {.name = "typographic quotes",
       .text = "Don\u2019t \u2018it\u2019s\u2019 \u201Cword\u201D",
       .tokens = "DONT|IT|IS|WORD"},
      {.name = "hyphen splits", .text = "Apollo-11 a_b", .tokens = "APOLLO|11|A|B"},
      {.name = "u-turn first", .text = "U-Turn", .tokens = "UTURN"},
      {.name = "prosigns", .text = "<bt> ^ar <qq>", .tokens = "<BT>|^AR|<QQ>"},
      {.name = "kept marks", .text = "U.S. what? a/b [x] ~", .tokens = "U.S.|WHAT?|A/B|[X]|~"},
      {.name = "invalid bytes",
       .text = "caf\xE9 \xFF\xFE",
       .tokens = "CAF\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD"},
      {.name = "cut sequence", .text = "a\xE2\x82 b", .tokens = "A\xEF\xBF\xBD\xEF\xBF\xBD|B"},
      {.name = "unicode space",
       .text = "one\xC2\xA0two\xE2\x80\x83three",
       .tokens = "ONE|TWO|THREE"},
      {.name = "dotted capital I", .text = "\xC4\xB0'm", .tokens = "I|AM"},
      {.name = "only punctuation", .text = "!!! --- ''", .tokens = ""},
      {.name = "empty", .text = "", .tokens = ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(join(wholeText(row.text)), row.tokens);
    // Pieces of 1, 2, 3 and 5 bytes cut each row's keys and multi-byte sequences at different
    // places; 0 feeds it whole.
    for (size_t piece : {0, 1, 2, 3, 5})
      EXPECT_EQ(join(streamed(row.text, piece)), row.tokens) << "piece " << piece;
  }
}

TEST(TokenNormalizerTest, RandomTextsInRandomPiecesMatchTheWholeText) {
  // Pieces of keys, white space, multi-byte and invalid sequences, so that
  // keys and sequences are cut at every kind of place.
  const std::vector<std::string> parts = {
      "x-ray",    "u-",       "turn",     "n't'", "'s",   "'",  "i'", "ll", "-", "_",  " ", "\t",
      "\xC2\xA0", "\xC3\xA9", "\xE2\x82", "\xAC", "\xFF", "ab", "Q",  "!",  "{", "ve", "y", "'re"};
  Rng rng(7);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    // rand(20) gives 0 to 19 parts, so empty texts are tried too.
    const int64_t n = rng.rand(20);
    for (int64_t i = 0; i < n; ++i)
      text += parts[static_cast<size_t>(rng.rand(static_cast<int64_t>(parts.size())))];
    // 0 to 5, where 0 feeds the whole text at once.
    const auto piece = static_cast<size_t>(rng.rand(6));
    ASSERT_EQ(join(streamed(text, piece)), join(wholeText(text))) << "text " << text;
  }
}

TEST(TokenNormalizerTest, WholeRawTokensNormaliseAsTheStreamDoes) {
  // Raw tokens as the scan cuts them (no ASCII white space), built from
  // pieces of keys, marks, letters outside ASCII, invalid bytes and Unicode
  // white space, some longer than a token may be.
  const std::vector<std::string> parts = {
      "x-ray",    "u-",       "turn",     "n't'", "'s",
      "'",        "i'",       "ll",       "-",    "_",
      "\xC2\xA0", "\xC3\xA9", "\xE2\x82", "\xAC", "\xFF",
      "ab",       "Q",        "!",        "{",    "ve",
      "y",        "'re",      "\xC4\xB0", "?",    std::string(70, 'k')};
  Rng rng(9);
  // One RawTokenNormalizer serves all 2000 rounds, so state carried from one run into the next
  // would show as a mismatch.
  RawTokenNormalizer whole;
  for (int round = 0; round < 2000; ++round) {
    std::string raw;
    const int64_t n = 1 + rng.rand(8);
    for (int64_t i = 0; i < n; ++i)
      raw += parts[static_cast<size_t>(rng.rand(static_cast<int64_t>(parts.size())))];
    // Pairs hold the tooLong flag, so it must agree as well as the text.
    std::vector<std::pair<std::string, bool>> streamedTokens, wholeTokens;
    TokenNormalizer stream(
        [&](std::string_view t, bool tooLong) { streamedTokens.emplace_back(t, tooLong); });
    stream.feed(raw);
    stream.finish();
    whole.run(raw, [&](std::string_view t, bool tooLong) { wholeTokens.emplace_back(t, tooLong); });
    ASSERT_EQ(wholeTokens, streamedTokens) << "raw " << raw;
  }
}

TEST(TokenNormalizerTest, LongTokensAreCutAndFlagged) {
  std::vector<std::pair<size_t, bool>> seen;
  TokenNormalizer n(
      [&seen](std::string_view t, bool tooLong) { seen.emplace_back(countChars(t), tooLong); });
  // Counted in characters: kMaxTokenChars a's fit and are not flagged, one b more is cut to that
  // length and flagged, the 100000 c's likewise, and the hyphen splits off "d" as a one-character
  // token.
  n.feed(std::string(kMaxTokenChars, 'a') + " " + std::string(kMaxTokenChars + 1, 'b') + " " +
         std::string(100000, 'c') + "-d");
  n.finish();
  const std::vector<std::pair<size_t, bool>> expected = {
      {kMaxTokenChars, false}, {kMaxTokenChars, true}, {kMaxTokenChars, true}, {1, false}};
  EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace kc
