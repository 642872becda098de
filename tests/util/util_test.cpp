/*
 * Checks small helpers one at a time: UTF-8 decoding with invalid bytes turned into U+FFFD, case
 * mapping, trimming and splitting, the Replacer's table order, and the ranges of Rng and Shuffler
 * draws.
 */
#include <gtest/gtest.h>

#include <set>

#include "util/random.h"
#include "util/replacer.h"
#include "util/utf8.h"

namespace kc {
namespace {

TEST(Utf8, InvalidBytesBecomeReplacementCharacters) {
  const std::u32string decoded = decodeUtf8(
      "A\xC3(\xFF"
      "É");
  // \xC3 starts a two-byte sequence that "(" does not continue, so only \xC3 becomes U+FFFD and
  // "(" is kept.
  EXPECT_EQ(decoded, (std::u32string{U'A', 0xFFFD, U'(', 0xFFFD, U'É'}));
  EXPECT_EQ(encodeUtf8(decoded), "A\xEF\xBF\xBD(\xEF\xBF\xBD\xC3\x89");
  EXPECT_EQ(countChars("ÄBÉ"), 3u);
}

TEST(Utf8, CaseMappingAndWhiteSpace) {
  EXPECT_EQ(toUpper("abc äé ß<bt>"), "ABC ÄÉ ß<BT>");
  EXPECT_EQ(toLower("ÄBC"), "äbc");
  EXPECT_EQ(trimSpace("\t a b \xC2\xA0\n"), "a b");
  EXPECT_EQ(trimSpace(" \t\n"), "");
  EXPECT_EQ(splitFields("  one\ttwo\n\nthree "), (std::vector<std::string>{"one", "two", "three"}));
  // Empty fields between and after the separators are kept.
  EXPECT_EQ(splitAt("a||b|", '|'), (std::vector<std::string>{"a", "", "b", ""}));
}

TEST(Replacer, FirstEntryWinsAndOutputIsNeverRescanned) {
  const Replacer r({{"<BT>", "{"}, {"=", "{"}, {"+", ")"}, {"{", "<BT>"}});
  EXPECT_EQ(r.apply("A<BT>B+=C"), "A{B){C");
  EXPECT_EQ(r.apply("++"), "))");
  // A produced "{" is not turned back into "<BT>".
  EXPECT_EQ(r.apply("={"), "{<BT>");
}

TEST(Rng, DrawsStayInRangeAndCoverIt) {
  Rng rng(7);
  std::set<int64_t> seen;
  for (int i = 0; i < 2000; ++i) {
    const int64_t v = rng.rand(5);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 5);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 5u);
  // A range of one leaves only 0.
  EXPECT_EQ(rng.rand(1), 0);
}

TEST(Shuffler, PermutationHoldsEveryIndexOnce) {
  Shuffler s(3);
  std::vector<size_t> p = s.perm(50);
  std::sort(p.begin(), p.end());
  // Sorted, a permutation of 50 must be exactly 0 to 49.
  for (size_t i = 0; i < p.size(); ++i) EXPECT_EQ(p[i], i);
}

}  // namespace
}  // namespace kc
