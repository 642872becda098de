// The run's random generators (the engine is hidden in random.cpp, so that
// the large <random> header is compiled once and not by every file). `Rng` gives the draws whose
// order the program's output depends on; `Shuffler` is the second, independent generator for
// shuffles; `randomOrder` walks a container in an order that differs from walk to walk without
// touching either of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace kc {

// The clock in nanoseconds since 1970, the only place the program reads it.
uint64_t clockSeed();
// A seed from the system's random device.
uint64_t deviceSeed();

class Rng {
 public:
  explicit Rng(uint64_t seed);
  ~Rng();
  Rng(const Rng& other);
  Rng& operator=(const Rng& other);
  // A fresh non-negative 63-bit value.
  uint64_t next63();
  // Uniform integer in 0..n-1; n must be at least 1.
  int64_t rand(int64_t n);
  // True when the lowest bit of a fresh 63-bit draw is 0.
  bool flipFlop() { return (next63() & 1) == 0; }

 private:
  // The 64-bit Mersenne twister lives in these bytes, built and used only
  // in random.cpp (which checks the size).
  static constexpr size_t kEngineSize = 2504;
  alignas(8) unsigned char engine_[kEngineSize];
};

class Shuffler {
 public:
  explicit Shuffler(uint64_t seed) : rng_(seed) {}
  int64_t rand(int64_t n) { return rng_.rand(n); }
  // Uniform (Fisher-Yates) shuffle of n items through the caller's swap.
  template <typename Swap>
  void shuffle(size_t n, Swap swap) {
    for (size_t i = n; i > 1; --i) {
      const auto j = static_cast<size_t>(rng_.rand(static_cast<int64_t>(i)));
      swap(i - 1, j);
    }
  }
  template <typename T>
  void shuffle(std::vector<T>& v) {
    shuffle(v.size(), [&v](size_t a, size_t b) { std::swap(v[a], v[b]); });
  }
  // A uniform random permutation of 0..n-1.
  std::vector<size_t> perm(size_t n);
  // A fresh start from the clock; after fixSeed, from the next of a
  // sequence drawn from that seed instead, so that -seed repeats a run.
  void reseedFromClock() { rng_ = Rng(fixed_ ? nextFixedSeed() : clockSeed()); }
  // Makes every later reseed follow from the seed rather than the clock.
  void fixSeed(uint64_t seed) {
    fixed_ = true;
    reseeds_ = seed;
  }

 private:
  uint64_t nextFixedSeed() {
    return reseeds_ = reseeds_ * 6364136223846793005ULL + 1442695040888963407ULL;
  }
  Rng rng_;
  bool fixed_ = false;
  uint64_t reseeds_ = 0;
};

// The run's generators, all three following from one seed. `rng` gives
// the draws whose order the output depends on, `shuffler` the shuffles,
// and `walk` only the visiting order of hash containers.
struct Random {
  Random(uint64_t seed, uint64_t shuffleSeed, uint64_t walkSeed)
      : rng(seed), shuffler(shuffleSeed), walk(walkSeed) {}
  Rng rng;
  Shuffler shuffler;
  Rng walk;
};

// Pointers to the entries of a container in a random order drawn from
// `walk`, so that the order of hash-container walks is never fixed.
template <typename Container>
auto randomOrder(const Container& c, Rng& walk) {
  std::vector<const typename Container::value_type*> order;
  order.reserve(c.size());
  for (const auto& entry : c) order.push_back(&entry);
  for (size_t i = order.size(); i > 1; --i) {
    const auto j = static_cast<size_t>(walk.rand(static_cast<int64_t>(i)));
    std::swap(order[i - 1], order[j]);
  }
  return order;
}

}  // namespace kc
