#include "shaping/prefixSuffix.h"

#include <gtest/gtest.h>

#include <map>

#include "util/utf8.h"

namespace kc {
namespace {

// How often each length comes up in 9000 strings of one kind drawn under
// a fixed seed.
std::map<int64_t, int> lengthCounts(Affix kind, int64_t min, int64_t max) {
  Settings s;
  Lists lists;
  lists.preChars = U"5";
  lists.sufChars = U"\u00C4";
  (kind == Affix::kSuffix ? s.sufLenMin : s.preLenMin) = min;
  (kind == Affix::kSuffix ? s.sufLenMax : s.preLenMax) = max;
  Rng rng(7);
  std::map<int64_t, int> counts;
  for (int i = 0; i < 9000; ++i) {
    const std::u32string text = decodeUtf8(ixStr(s, lists, rng, kind));
    EXPECT_EQ(text.find_first_not_of(kind == Affix::kSuffix ? U"\u00C4" : U"5"),
              std::u32string::npos);
    ++counts[static_cast<int64_t>(text.size())];
  }
  return counts;
}

// Every length from min to max comes up and no other. The bound is drawn
// afresh before each character, so from 1:3 the lengths come a third,
// four ninths and two ninths of the time, not evenly.
TEST(IxStr, LengthsCoverMinToMaxAndNoMore) {
  struct Row {
    const char* name;
    Affix kind;
    int64_t min, max;
    std::map<int64_t, int> expected;  // each count within 3 % of 9000
  };
  const Row rows[] = {
      {.name = "prefix 1:2",
       .kind = Affix::kPrefix,
       .min = 1,
       .max = 2,
       .expected = {{1, 4500}, {2, 4500}}},
      {.name = "suffix 1:3",
       .kind = Affix::kSuffix,
       .min = 1,
       .max = 3,
       .expected = {{1, 3000}, {2, 4000}, {3, 2000}}},
      {.name = "prefix 2:2", .kind = Affix::kPrefix, .min = 2, .max = 2, .expected = {{2, 9000}}},
      {.name = "suffix 0:1",
       .kind = Affix::kSuffix,
       .min = 0,
       .max = 1,
       .expected = {{0, 4500}, {1, 4500}}},
      {.name = "prefix 3:5",
       .kind = Affix::kPrefix,
       .min = 3,
       .max = 5,
       .expected = {{3, 3000}, {4, 4000}, {5, 2000}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::map<int64_t, int> counts = lengthCounts(row.kind, row.min, row.max);
    ASSERT_EQ(counts.size(), row.expected.size());
    for (const auto& [length, count] : row.expected) {
      SCOPED_TRACE(length);
      ASSERT_EQ(counts.count(length), 1u);
      EXPECT_NEAR(counts.at(length), count, 270);
    }
  }
}

}  // namespace
}  // namespace kc
