#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "support/testRun.h"
#include "util/files.h"
#include "util/random.h"
#include "wordfile/samplers.h"
#include "wordfile/tokenScanner.h"

namespace kc {
namespace {

// Every accepted token with its place; a twin's tokens are appended, so
// two parts read at once give the tokens in file order.
struct Placed {
  std::string text;
  uint64_t offset = 0;
  uint32_t piece = 0;
  bool operator==(const Placed&) const = default;
  friend void PrintTo(const Placed& p, std::ostream* os) {
    *os << p.text << "@" << p.offset << "." << p.piece;
  }
};
class PlacedTokens : public TokenVisitor {
 public:
  bool accept(const Word& word) override {
    tokens.push_back(Placed{std::string(word.text), word.offset, word.piece});
    return true;
  }
  std::unique_ptr<TokenVisitor> twin() const override { return std::make_unique<PlacedTokens>(); }
  void absorb(TokenVisitor& twin) override {
    auto& other = static_cast<PlacedTokens&>(twin);
    tokens.insert(tokens.end(), other.tokens.begin(), other.tokens.end());
    unmatched = unmatched || other.unmatched;
  }
  std::vector<Placed> tokens;
};

// The tokens of the file as scanFileTokens hands them over on `cores`.
std::vector<Placed> placedTokens(const std::string& path, const TokenMatcher& m, unsigned cores) {
  std::ifstream in;
  std::string error;
  EXPECT_TRUE(openInput(path, in, error)) << error;
  PlacedTokens tokens;
  scanFileTokens(path, in, m, 0, tokens,
                 ScanLimits{.chunkBytes = 4096, .splitBytes = 0, .cores = cores});
  return tokens.tokens;
}

TEST(ScanFileTokensTest, TwoPartsHandOverEveryTokenAtItsPlace) {
  // Places key the token sample: a byte-order mark read as part of the
  // first token would move that token's place by three bytes (and the
  // sample with it), though its text stays the same.
  const testing::TempDir dir;
  struct Row {
    const char* name;
    std::string text;
    Placed first;
  };
  std::string words;
  for (int i = 0; i < 3000; ++i) words += "ab x_ray-" + std::to_string(i % 10) + " cab\n";
  const std::vector<Row> rows = {
      {.name = "words", .text = words, .first = {.text = "AB", .offset = 0}},
      {.name = "byte-order mark",
       .text = "\xEF\xBB\xBF" + words,
       .first = {.text = "AB", .offset = 3}},
      {.name = "byte-order mark before pieces",
       .text = "\xEF\xBB\xBFx_ray-1 " + words,
       .first = {.text = "X", .offset = 3}},
  };
  std::u32string list = U"ABCRXY0123456789";
  const TokenMatcher m(wordPattern(list, 1, 6));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    dir.write("words.txt", row.text);
    const std::vector<Placed> one = placedTokens(dir.file("words.txt"), m, 1);
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(one.front(), row.first);
    EXPECT_EQ(placedTokens(dir.file("words.txt"), m, 2), one);
  }
}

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

TEST(ScanFileTokensTest, ManPageGivesTheSizeReadInTwoParts) {
  // The page tells a user with a large file what to expect; the figure is
  // the scan's own.
  std::ifstream in(std::string(KC_SOURCE_DIR) + "/docs/keyclacker.1");
  ASSERT_TRUE(in);
  const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string sentence = "A file of 8 MiB (" + std::to_string(ScanLimits{}.splitBytes) +
                               " bytes) or more is read in two halves at once when";
  EXPECT_NE(page.find(sentence), std::string::npos) << sentence;
}

}  // namespace
}  // namespace kc
