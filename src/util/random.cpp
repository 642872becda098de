#include "util/random.h"

#include <chrono>
#include <numeric>

namespace kc {

uint64_t clockSeed() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count());
}

int64_t Rng::rand(int64_t n) {
  if (n <= 1) return 0;
  const auto un = static_cast<uint64_t>(n);
  // Reject the top partial block so every value is equally likely.
  const uint64_t limit = (uint64_t{1} << 63) - ((uint64_t{1} << 63) % un);
  uint64_t v = next63();
  while (v >= limit) v = next63();
  return static_cast<int64_t>(v % un);
}

std::vector<size_t> Shuffler::perm(size_t n) {
  std::vector<size_t> p(n);
  std::iota(p.begin(), p.end(), size_t{0});
  shuffle(p);
  return p;
}

}  // namespace kc
