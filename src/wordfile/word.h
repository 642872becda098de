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

// An accepted token, kept once per distinct text while it fits the budget.
struct Word {
  std::string text;
  uint64_t rank = 0;  // seeded hash: a random order over distinct words
  int32_t mark = -1;  // free for the visitor
};

// Receives the accepted tokens in file order.
class TokenVisitor {
 public:
  virtual ~TokenVisitor() = default;
  // An accepted token; returning false stops the reading.
  virtual bool accept(Word& word) = 0;
  // Every Word met so far is gone (the word table outgrew its budget).
  virtual void wordsDropped() {}
  // A Word entered the table (for the first time, or again after a drop).
  virtual void wordAdded(Word& /*word*/) {}
  bool unmatched = false;  // some token did not match the pattern
};

}  // namespace kc
