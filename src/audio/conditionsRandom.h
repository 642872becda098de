// The random numbers of band conditions: a small fast generator
// (xoshiro256**), seeded apart for each condition from the run's seed, so
// that adding a condition never changes the draws of another and never the
// practice text.
#pragma once

#include <cstdint>

namespace kc {

// One step of splitmix64: spreads a seed over 64 bits.
inline uint64_t mixSeed(uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

class FastRandom {
 public:
  explicit FastRandom(uint64_t seed) {
    for (uint64_t& word : s_) word = seed = mixSeed(seed);
  }
  uint64_t next() {
    const uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
  }
  // Uniform in [0, 1).
  double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  // Uniform in [low, high).
  double between(double low, double high) { return low + (high - low) * uniform(); }

 private:
  static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  uint64_t s_[4];
};

// The seeds of the conditions, each its own stream of the run's seed.
enum class ConditionStream : uint64_t { kNoise = 1, kFading, kStations, kFist, kSpread };
inline uint64_t streamSeed(uint64_t runSeed, ConditionStream stream) {
  return mixSeed(runSeed ^ (static_cast<uint64_t>(stream) * 0xD1B54A32D192ED03ULL));
}

}  // namespace kc
