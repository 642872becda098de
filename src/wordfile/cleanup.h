// The clean-up applied to word and text files before they are split into
// tokens: contractions spelled out, most punctuation removed.
#pragma once

#include <vector>

#include "util/replacer.h"

namespace kc {

// The clean-up pairs applied to lower-cased text, in the order they are
// tried: contractions spelled out, most punctuation removed, "-" and "_"
// turned into a space.
const std::vector<Replacer::Pair>& cleanupTable();

// Typographic quotes as their plain forms, applied before the clean-up:
// ’ and ‘ are ', “ and ” are ", so that don’t and “word” from an e-book
// read as don't and "word" do. Any other character is returned as it is.
inline char32_t foldQuote(char32_t c) {
  if (c == U'\u2018' || c == U'\u2019') return U'\'';
  if (c == U'\u201C' || c == U'\u201D') return U'"';
  return c;
}

}  // namespace kc
