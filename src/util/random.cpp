#include "util/random.h"

#include <chrono>
#include <new>
#include <numeric>
#include <random>

namespace kc {

namespace {

using Engine = std::mt19937_64;

Engine& engineIn(unsigned char* bytes) { return *std::launder(reinterpret_cast<Engine*>(bytes)); }
const Engine& engineIn(const unsigned char* bytes) {
  return *std::launder(reinterpret_cast<const Engine*>(bytes));
}

}  // namespace

Rng::Rng(uint64_t seed) {
  static_assert(sizeof(Engine) <= kEngineSize && alignof(Engine) <= 8);
  new (engine_) Engine(seed);
}
Rng::~Rng() { engineIn(engine_).~Engine(); }
Rng::Rng(const Rng& other) { new (engine_) Engine(engineIn(other.engine_)); }
Rng& Rng::operator=(const Rng& other) {
  if (this != &other) engineIn(engine_) = engineIn(other.engine_);
  return *this;
}

uint64_t Rng::next63() { return engineIn(engine_)() >> 1; }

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
