#include "wordfile/samplers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "util/random.h"

namespace kc {
namespace {

// Runs a sampler over the tokens 0..n-1 (with the given repeats).
// Each text is handed over in a fresh buffer, as the scan does.
template <typename Sampler>
void sampleOf(Sampler& s, int n, int repeats) {
  uint64_t offset = 0;
  for (int r = 0; r < repeats; ++r) {
    for (int i = 0; i < n; ++i) {
      const std::string text = std::to_string(i);
      s.accept(Word{text, hashBytes(text, 99), offset, 0});
      offset += text.size() + 1;
    }
  }
}

// Feeds the words, shuffled, to a fresh sampler and its twin, cut at a
// random place, absorbs the twin and expects what one reading in order
// kept; 20 rounds from the seed.
template <typename Make, typename Kept>
void expectOrderFree(const std::vector<Word>& words, const std::vector<std::string>& expected,
                     uint64_t seed, Make make, Kept kept) {
  Rng rng(seed);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::vector<Word> shuffled = words;
    for (size_t i = shuffled.size(); i > 1; --i)
      std::swap(shuffled[i - 1], shuffled[static_cast<size_t>(rng.rand(static_cast<int64_t>(i)))]);
    const auto first = make();
    const auto twin = first->twin();
    ASSERT_NE(twin, nullptr);
    const auto cut = static_cast<size_t>(rng.rand(static_cast<int64_t>(shuffled.size())));
    for (size_t i = 0; i < shuffled.size(); ++i) (i < cut ? *first : *twin).accept(shuffled[i]);
    first->absorb(*twin);
    EXPECT_EQ(kept(*first), expected);
  }
}

TEST(TokenSampleTest, HoldsAllInOrderWhileFewAndSamplesUniformly) {
  TokenSample few(10, 5);
  sampleOf(few, 4, 2);
  EXPECT_EQ(few.items(), (std::vector<std::string>{"0", "1", "2", "3", "0", "1", "2", "3"}));

  // Two of twenty tokens, 4000 times: each token is kept about 400 times.
  std::map<std::string, int> kept;
  for (uint64_t trial = 0; trial < 4000; ++trial) {
    TokenSample s(2, trial);
    sampleOf(s, 20, 1);
    const auto items = s.items();
    ASSERT_EQ(items.size(), 2u);
    ASSERT_NE(items[0], items[1]);
    for (const auto& t : items) ++kept[t];
  }
  ASSERT_EQ(kept.size(), 20u);
  for (const auto& [token, count] : kept) {
    SCOPED_TRACE(token);
    EXPECT_GT(count, 300);
    EXPECT_LT(count, 500);
  }
}

TEST(TokenSampleTest, SamplesThePiecesOfOneRawTokenApart) {
  // "x_ray-1" gives three tokens at one place: each must be drawn on its
  // own, or a sample would take whole raw tokens and be no longer uniform.
  // 300 raw tokens of 5 pieces each, 5 kept: all five from one raw token
  // about once in 10^11 samples.
  std::vector<Word> words;
  std::vector<std::string> texts;
  for (int i = 0; i < 300; ++i)
    for (uint32_t piece = 0; piece < 5; ++piece) texts.push_back(std::to_string(i));
  for (size_t i = 0; i < texts.size(); ++i)
    words.push_back(Word{texts[i], 0, 10 * (i / 5), static_cast<uint32_t>(i % 5)});
  for (uint64_t seed = 0; seed < 40; ++seed) {
    SCOPED_TRACE(seed);
    TokenSample s(5, seed);
    for (const Word& w : words) s.accept(w);
    const auto items = s.items();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_GT(std::set<std::string>(items.begin(), items.end()).size(), 1u);
  }
}

TEST(DistinctSampleTest, KeepsDistinctWordsUniformly) {
  DistinctSample all(10);
  sampleOf(all, 6, 3);
  const auto allWords = all.words();
  EXPECT_EQ(std::set<std::string>(allWords.begin(), allWords.end()),
            (std::set<std::string>{"0", "1", "2", "3", "4", "5"}));

  // Three of twelve words under 3000 seeds: each word about 750 times.
  std::map<std::string, int> kept;
  for (uint64_t seed = 0; seed < 3000; ++seed) {
    std::vector<std::pair<uint64_t, std::string>> byRank;
    DistinctSample s(3);
    for (int r = 0; r < 3; ++r) {
      for (int i = 0; i < 12; ++i) {
        const std::string text = "w" + std::to_string(i);
        const uint64_t rank = hashBytes(text, seed);
        if (r == 0) byRank.emplace_back(rank, text);
        s.accept(Word{text, rank});
      }
    }
    // The sample is the three of lowest rank, each once.
    std::sort(byRank.begin(), byRank.end());
    const auto got = s.words();
    ASSERT_EQ(got.size(), 3u);
    ASSERT_EQ(std::set<std::string>(got.begin(), got.end()),
              (std::set<std::string>{byRank[0].second, byRank[1].second, byRank[2].second}));
    for (const auto& w : got) ++kept[w];
  }
  ASSERT_EQ(kept.size(), 12u);
  for (const auto& [word, count] : kept) {
    SCOPED_TRACE(word);
    EXPECT_GT(count, 600);
    EXPECT_LT(count, 900);
  }
}

TEST(DistinctSampleTest, WordsOfEqualRankStayApart) {
  // Words sharing a rank, a length or their first 8 bytes are still
  // different words; a repeat of any of them is still one word.
  DistinctSample s(10);
  const std::vector<std::string> texts = {"ABCDEFGHIJ", "ABCDEFGHIK", "ABCDEFGH", "ABCDEFGI",
                                          "AB",         "AC",         "A",        "B"};
  for (int r = 0; r < 2; ++r)
    for (const std::string& t : texts) s.accept(Word{t, 5});
  const auto got = s.words();
  EXPECT_EQ(got.size(), texts.size());
  EXPECT_EQ(std::set<std::string>(got.begin(), got.end()),
            std::set<std::string>(texts.begin(), texts.end()));
}

TEST(DistinctSampleTest, KeepsTheSameWordsInTheSameOrderWhateverTheirOrderOfComing) {
  // A file read in two parts hands its words over in another order; the
  // sample, its order and the twin it absorbs must not show it. Equal ranks
  // at the sample's edge are decided by the text.
  std::vector<Word> words;
  std::vector<std::string> texts;
  for (int i = 0; i < 40; ++i) texts.push_back("W" + std::to_string(i));
  for (size_t i = 0; i < texts.size(); ++i)
    words.push_back(Word{texts[i], i % 4 == 0 ? 7 : hashBytes(texts[i], 9)});
  DistinctSample inOrder(6);
  for (const Word& w : words) inOrder.accept(w);
  const auto expected = inOrder.words();
  ASSERT_EQ(expected.size(), 6u);
  expectOrderFree(
      words, expected, 4, [] { return std::make_unique<DistinctSample>(6); },
      [](const DistinctSample& d) { return d.words(); });
}

TEST(TokenSampleTest, KeepsTheSameTokensWhateverTheirOrderOfComing) {
  // A file read in two parts hands its tokens over in another order; the
  // sample, its file order and the twin it absorbs must not show it. Tokens
  // of one raw token share its offset and differ in their piece.
  std::vector<std::string> texts;
  std::vector<Word> words;
  for (int i = 0; i < 60; ++i) texts.push_back("T" + std::to_string(i % 7));
  for (size_t i = 0; i < texts.size(); ++i)
    words.push_back(Word{texts[i], 0, 100 * (i / 3), static_cast<uint32_t>(i % 3)});
  TokenSample inOrder(9, 77);
  for (const Word& w : words) inOrder.accept(w);
  const auto expected = inOrder.items();
  ASSERT_EQ(expected.size(), 9u);
  expectOrderFree(
      words, expected, 6, [] { return std::make_unique<TokenSample>(9, 77); },
      [](const TokenSample& t) { return t.items(); });
}

TEST(WordHashTest, PaddedHashEqualsTheByteHash) {
  // The in-line hash reads past the text; the bytes there must not count.
  std::string buffer(80, '\xA5');
  for (size_t n = 0; n <= 40; ++n) {
    for (size_t i = 0; i < n; ++i) buffer[i] = static_cast<char>('A' + (i * 7 + n) % 26);
    SCOPED_TRACE(n);
    EXPECT_EQ(hashPadded(std::string_view(buffer.data(), n), 1234),
              hashBytes(std::string_view(buffer.data(), n), 1234));
    EXPECT_EQ(hashPadded(std::string_view(buffer.data(), n), 1234),
              hashBytes(std::string(buffer.data(), n), 1234));
  }
}

}  // namespace
}  // namespace kc
