// The accepted tokens of a word or text file as the scanner hands them on,
// and the interface of what receives them.
#pragma once

#include <cstdint>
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

// An accepted token as the scan hands it on; the text lives only until
// the visitor returns.
struct Word {
  std::string_view text;
  uint64_t rank = 0;  // seeded hash of the text: a random order over distinct words
};

// Receives the accepted tokens in file order.
class TokenVisitor {
 public:
  virtual ~TokenVisitor() = default;
  // An accepted token; returning false stops the reading.
  virtual bool accept(const Word& word) = 0;
  bool unmatched = false;  // some token did not match the pattern
  bool wantsRank = false;  // Word::rank is computed only for a visitor that reads it
};

}  // namespace kc
