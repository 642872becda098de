#include "wordfile/samplers.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "util/random.h"

namespace kc {
namespace {

// Runs a sampler over the tokens 0..n-1 (with the given repeats).
template <typename Sampler>
void sampleOf(Sampler& s, int n, int repeats) {
  std::vector<Word> words(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    words[static_cast<size_t>(i)].text = std::to_string(i);
    words[static_cast<size_t>(i)].rank = hashBytes(words[static_cast<size_t>(i)].text, 99);
  }
  for (int r = 0; r < repeats; ++r)
    for (auto& w : words) s.accept(w);
}

TEST(TokenSampleTest, HoldsAllInOrderWhileFewAndSamplesUniformly) {
  Shuffler shuffler(5);
  TokenSample few(10, shuffler);
  sampleOf(few, 4, 2);
  EXPECT_EQ(few.items, (std::vector<std::string>{"0", "1", "2", "3", "0", "1", "2", "3"}));

  // Two of twenty tokens, 4000 times: each token is kept about 400 times.
  std::map<std::string, int> kept;
  for (int trial = 0; trial < 4000; ++trial) {
    TokenSample s(2, shuffler);
    sampleOf(s, 20, 1);
    ASSERT_EQ(s.items.size(), 2u);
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
      words[i].rank = hashBytes(words[i].text, seed);
    }
    DistinctSample s(3);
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

}  // namespace
}  // namespace kc
