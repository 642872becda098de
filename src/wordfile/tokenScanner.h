// The scan of a word or text file: the stream is cut into raw tokens at
// ASCII white space, each raw token is normalised (most by ASCII
// upper-casing alone) and judged by the class test, and every accepted
// token goes to a visitor in file order. Only tables of a fixed size are
// kept from token to token, so memory is the same for any file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

#include "wordfile/patterns.h"
#include "wordfile/word.h"

namespace kc {

struct ScanLimits {
  size_t chunkBytes = size_t{1} << 20;  // read at a time
  // scanFileTokens reads a regular file of at least this size in two
  // parts at once, when there are two cores and the visitor has a twin.
  uint64_t splitBytes = uint64_t{8} << 20;
  unsigned cores = 0;  // 0: the machine's
};

// Reads the stream to its end (or until the visitor stops it) and hands
// every accepted token to the visitor. `rankSeed` seeds Word::rank.
void scanTokens(std::istream& in, const TokenMatcher& matcher, uint64_t rankSeed,
                TokenVisitor& visitor, const ScanLimits& limits = {});

// scanTokens over the file `path`, opened as `in` (past any byte-order
// mark). A large file is cut at white space near its middle and its later
// part handed to the visitor's twin on a second thread; the visitor then
// absorbs the twin, and holds what one reading in order would have given.
void scanFileTokens(const std::string& path, std::istream& in, const TokenMatcher& matcher,
                    uint64_t rankSeed, TokenVisitor& visitor, const ScanLimits& limits = {});

}  // namespace kc
