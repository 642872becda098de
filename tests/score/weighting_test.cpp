#include <gtest/gtest.h>

#include "score/weighting.h"

namespace kc {
namespace {

TEST(FavorWeakRepeats, WeakestGetMostRoomNoneDisappears) {
  const std::vector<CharHistory> history = {
      {U'K', {}, 100, 100},  // never wrong
      {U'M', {}, 50, 100},   // half wrong
      {U'U', {}, 98, 100},
  };
  // R has no history and counts as half wrong, like M.
  const auto repeats = favorWeakRepeats(U"KMUR", history);
  EXPECT_EQ(repeats,
            (std::vector<std::pair<char32_t, int>>{{U'K', 1}, {U'M', 4}, {U'U', 1}, {U'R', 4}}));
  EXPECT_TRUE(favorWeakRepeats(U"KMUR", {}).empty());
  EXPECT_TRUE(favorWeakRepeats(U"AB", history).empty());
}

}  // namespace
}  // namespace kc
