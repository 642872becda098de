// The accepted tokens of a word or text file as the scanner hands them on,
// and the interface of what receives them.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace kc {

// The last step of hashBytes: spreads every input bit over the result.
inline uint64_t fmix(uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

// Fast seeded hash of bytes; also orders words for random selection.
uint64_t hashBytes(std::string_view bytes, uint64_t seed);

// hashBytes in line, for bytes followed by at least 8 readable bytes: the
// last 1 to 7 bytes are one load, masked (on little-endian machines).
inline uint64_t hashPadded(std::string_view bytes, uint64_t seed) {
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15ULL;
  const char* p = bytes.data();
  size_t n = bytes.size();
  uint64_t h = seed ^ (n * kMul);
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t v = 0;
    std::memcpy(&v, p, 8);
    h = (h ^ v) * kMul;
    h ^= h >> 29;
  }
  if (n > 0) {
    uint64_t v = 0;
    std::memcpy(&v, p, 8);
    v &= ~uint64_t{0} >> (64 - 8 * n);
    h = (h ^ v) * kMul;
    h ^= h >> 29;
  }
  return fmix(h);
}

// An accepted token as the scan hands it on; the text lives only until
// the visitor returns.
struct Word {
  std::string_view text;
  uint64_t rank = 0;  // seeded hash of the text: a random order over distinct words
  // Where the token stands in its file: the offset of the raw token it
  // came from, and its place among the tokens that raw token gave.
  uint64_t offset = 0;
  uint32_t piece = 0;
};

// Receives the accepted tokens in file order.
class TokenVisitor {
 public:
  virtual ~TokenVisitor() = default;
  // An accepted token; returning false stops the reading.
  virtual bool accept(const Word& word) = 0;
  // A fresh visitor for a later part of the file, read at the same time,
  // or nullptr when the tokens must come in file order. A visitor with a
  // twin never stops the reading.
  virtual std::unique_ptr<TokenVisitor> twin() const { return nullptr; }
  // Takes in what a twin met, as if it had met those tokens itself.
  virtual void absorb(TokenVisitor& /*twin*/) {}
  bool unmatched = false;  // some token did not match the pattern
  bool wantsRank = false;  // Word::rank is computed only for a visitor that reads it
  // A token met again would change nothing (a set of distinct words): the
  // scan may then skip raw tokens it has just handed on.
  bool repeatsChangeNothing = false;
};

}  // namespace kc
