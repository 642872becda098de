// The reference the streaming word file code is compared with: the stages
// done one after the other on the whole text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "util/replacer.h"
#include "util/utf8.h"
#include "wordfile/cleanup.h"

namespace kc {

// The stages done one after the other on the whole text: what the
// streaming normalizer must equal.
inline std::vector<std::string> wholeText(std::string_view text) {
  static const Replacer cleanup(cleanupTable());
  return splitFields(toUpper(cleanup.apply(toLower(text))));
}

}  // namespace kc
