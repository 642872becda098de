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
  // R has no history and gets as much room as the weakest, M.
  const auto repeats = favorWeakRepeats(U"KMUR", history);
  EXPECT_EQ(repeats,
            (std::vector<std::pair<char32_t, int>>{{U'K', 1}, {U'M', 4}, {U'U', 1}, {U'R', 4}}));
  EXPECT_TRUE(favorWeakRepeats(U"KMUR", {}).empty());

  // Lesson 5's new E, never scored, crowded M (86.6 %) down to one copy.
  const std::vector<CharHistory> lesson4 = {
      {U'K', {}, 150, 150}, {U'M', {}, 130, 150}, {U'U', {}, 149, 150}, {U'R', {}, 150, 150}};
  EXPECT_EQ(favorWeakRepeats(U"KMURE", lesson4),
            (std::vector<std::pair<char32_t, int>>{
                {U'K', 1}, {U'M', 4}, {U'U', 1}, {U'R', 1}, {U'E', 4}}));
  EXPECT_TRUE(favorWeakRepeats(U"AB", history).empty());
}

}  // namespace
}  // namespace kc
