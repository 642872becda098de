#include "util/random.h"

#include <chrono>
#include <numeric>
#include <random>

namespace kc {

struct Rng::Engine {
  std::mt19937_64 engine;
};

Rng::Rng(uint64_t seed) : engine_(std::make_unique<Engine>(Engine{std::mt19937_64(seed)})) {}
Rng::~Rng() = default;
Rng::Rng(Rng&&) noexcept = default;
Rng& Rng::operator=(Rng&&) noexcept = default;

uint64_t Rng::next63() { return engine_->engine() >> 1; }

// A true random value from the system, for the seeds of the generators
// whose order the output does not depend on.
uint64_t deviceSeed() { return std::random_device{}(); }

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
