// The scan of a word or text file: the stream is cut into raw tokens at
// ASCII white space, each raw token is normalised and judged once and then
// remembered, and every accepted token goes to a visitor in file order, in
// memory that does not grow with the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>

#include "wordfile/patterns.h"
#include "wordfile/word.h"

namespace kc {

struct ScanLimits {
  size_t chunkBytes = size_t{1} << 20;
  // Raw-token cache and word table together; growing the cache briefly
  // needs half as much again.
  size_t cacheBytes = size_t{16} << 20;
};

// Reads the stream to its end (or until the visitor stops it) and hands
// every accepted token to the visitor. `rankSeed` seeds Word::rank.
void scanTokens(std::istream& in, const TokenMatcher& matcher, uint64_t rankSeed,
                TokenVisitor& visitor, const ScanLimits& limits = {});

}  // namespace kc
