/*
 * Replaces keys in a single left-to-right pass. The constructor files each entry's index under the
 * first byte of its key, and applyTo (which apply wraps) tries only the entries filed under the
 * byte at hand.
 */
#include "util/replacer.h"

namespace kc {

Replacer::Replacer(std::vector<Pair> pairs) : pairs_(std::move(pairs)) {
  for (size_t i = 0; i < pairs_.size(); ++i) {
    // An empty key is never filed, so it never matches and cannot stall the scan.
    if (pairs_[i].first.empty()) continue;
    byFirstByte_[static_cast<unsigned char>(pairs_[i].first[0])].push_back(
        static_cast<unsigned short>(i));
  }
}

std::string Replacer::apply(std::string_view text) const {
  std::string out;
  out.reserve(text.size());
  applyTo(text, out);
  return out;
}

void Replacer::applyTo(std::string_view text, std::string& out) const {
  size_t i = 0;
  while (i < text.size()) {
    const auto& candidates = byFirstByte_[static_cast<unsigned char>(text[i])];
    bool replaced = false;
    for (unsigned short idx : candidates) {
      const auto& [key, value] = pairs_[idx];
      if (text.compare(i, key.size(), key) == 0) {
        out.append(value);
        i += key.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out.push_back(text[i++]);
  }
}

}  // namespace kc
