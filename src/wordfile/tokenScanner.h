// The scan of a word or text file: the stream is cut into raw tokens at
// ASCII white space, each raw token is normalised (most by ASCII
// upper-casing alone) and judged by the class test, and every accepted
// token goes to a visitor in file order. Only tables of a fixed size are
// kept from token to token, so memory is the same for any file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>

#include "wordfile/patterns.h"
#include "wordfile/word.h"

namespace kc {

struct ScanLimits {
  size_t chunkBytes = size_t{1} << 20;  // read at a time
};

// Reads the stream to its end (or until the visitor stops it) and hands
// every accepted token to the visitor. `rankSeed` seeds Word::rank.
void scanTokens(std::istream& in, const TokenMatcher& matcher, uint64_t rankSeed,
                TokenVisitor& visitor, const ScanLimits& limits = {});

}  // namespace kc
