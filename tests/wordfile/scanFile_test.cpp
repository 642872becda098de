#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/testRun.h"
#include "util/files.h"
#include "util/random.h"
#include "wordfile/samplers.h"
#include "wordfile/tokenScanner.h"

namespace kc {
namespace {

TEST(ScanFileTokensTest, TwoPartsGiveWhatOneReadingGives) {
  // The second part starts at white space near the middle; whatever stands
  // there (a long token, marks, letters beyond ASCII, a byte-order mark at
  // the start), the two parts together must hand over what one reading in
  // order does.
  const testing::TempDir dir;
  struct Row {
    const char* name;
    std::string text;
  };
  std::string words;
  Rng rng(8);
  const std::vector<std::string> pieces = {"cat",
                                           "dog's",
                                           "x-ray",
                                           "Tree",
                                           "ab12",
                                           "zz",
                                           "\xFF",
                                           "<bt>",
                                           "n't'",
                                           "\xC3\xA9t\xC3\xA9",
                                           "it\xE2\x80\x99s"};
  for (int i = 0; i < 4000; ++i) {
    // Marked and wide pieces, and made-up words that are mostly met in one
    // part only.
    if (rng.rand(3) == 0)
      words += pieces[static_cast<size_t>(rng.rand(static_cast<int64_t>(pieces.size())))];
    for (int64_t n = 1 + rng.rand(6); n > 0; --n) words += static_cast<char>('a' + rng.rand(26));
    words += rng.rand(6) == 0 ? "\r\n" : " ";
  }
  const std::vector<Row> rows = {
      {.name = "words", .text = words},
      {.name = "byte-order mark", .text = "\xEF\xBB\xBF" + words},
      {.name = "long token across the middle",
       .text = words.substr(0, 5000) + std::string(30000, 'k') + " " + words.substr(5000)},
      {.name = "no white space after the middle", .text = words + std::string(40000, 'q')},
      {.name = "one token", .text = "abcab"},
  };
  std::u32string list = U"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
  const TokenMatcher m(wordPattern(list, 1, 6));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    dir.write("words.txt", row.text);
    const std::string path = dir.file("words.txt");
    for (size_t k : {size_t{1}, size_t{50}, size_t{100000}}) {
      SCOPED_TRACE(k);
      // The distinct words of word practice, the tokens of text practice.
      for (const bool distinct : {true, false}) {
        SCOPED_TRACE(distinct ? "distinct words" : "tokens");
        std::vector<std::string> got[2];
        bool unmatched[2] = {};
        for (unsigned cores : {1u, 2u}) {
          std::ifstream in;
          std::string error;
          ASSERT_TRUE(openInput(path, in, error)) << error;
          const ScanLimits limits{.chunkBytes = 4096, .splitBytes = 0, .cores = cores};
          if (distinct) {
            DistinctSample sample(k);
            scanFileTokens(path, in, m, 21, sample, limits);
            got[cores - 1] = sample.words();
            unmatched[cores - 1] = sample.unmatched;
          } else {
            TokenSample sample(k, 21);
            scanFileTokens(path, in, m, 0, sample, limits);
            got[cores - 1] = sample.items();
            unmatched[cores - 1] = sample.unmatched;
          }
        }
        EXPECT_FALSE(got[0].empty());
        EXPECT_EQ(got[1], got[0]);
        EXPECT_EQ(unmatched[1], unmatched[0]);
      }
    }
  }
}

}  // namespace
}  // namespace kc
