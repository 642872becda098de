#include "wordfile/normalizer.h"

#include <cstdint>

#include "util/utf8.h"
#include "wordfile/cleanup.h"

namespace kc {

namespace {

// The longest clean-up key ("u-turn"): a key decision needs this many
// characters in view.
constexpr size_t kLongestKey = 6;

// For each ASCII character, the clean-up entries whose key starts with it,
// in table order (at most kMaxStarts of them).
constexpr size_t kMaxStarts = 8;
struct KeyStarts {
  uint8_t count[128] = {};
  uint8_t entry[128][kMaxStarts] = {};
  KeyStarts() {
    const auto& table = cleanupTable();
    for (size_t i = 0; i < table.size(); ++i) {
      const auto c = static_cast<unsigned char>(table[i].first[0]);
      entry[c][count[c]++] = static_cast<uint8_t>(i);
    }
  }
};

}  // namespace

void TokenNormalizer::feed(std::string_view bytes) {
  pending_.append(bytes);
  decodePending(false);
}

void TokenNormalizer::finish() {
  decodePending(true);
  while (!window_.empty()) cleanStep();
  endToken();
}

void TokenNormalizer::decodePending(bool atEnd) {
  size_t i = 0;
  while (i < pending_.size()) {
    // A sequence cut at the end of a piece waits for the rest; four bytes
    // in view decide any sequence exactly as the whole text would.
    if (static_cast<unsigned char>(pending_[i]) >= 0x80 && !atEnd && pending_.size() - i < 4)
      break;
    window_.push_back(lowerChar(decodeUtf8At(pending_, i)));
    if (window_.size() >= kLongestKey) cleanStep();
  }
  pending_.erase(0, i);
}

void TokenNormalizer::cleanStep() {
  static const KeyStarts starts;
  const char32_t first = window_[0];
  if (first < 128) {
    const auto& table = cleanupTable();
    for (uint8_t k = 0; k < starts.count[first]; ++k) {
      const auto& [key, value] = table[starts.entry[first][k]];
      if (key.size() > window_.size()) continue;
      bool match = true;
      for (size_t j = 1; j < key.size() && match; ++j)
        match = window_[j] == static_cast<unsigned char>(key[j]);
      if (!match) continue;
      window_.erase(0, key.size());
      for (char c : value) tokenChar(static_cast<unsigned char>(c));
      return;
    }
  }
  window_.erase(0, 1);
  tokenChar(first);
}

void TokenNormalizer::tokenChar(char32_t c) {
  const char32_t upper = upperChar(c);
  if (isSpace(upper)) {
    endToken();
  } else if (tokenChars_ < kMaxTokenChars) {
    appendUtf8(token_, upper);
    ++tokenChars_;
  } else {
    tooLong_ = true;
  }
}

void TokenNormalizer::endToken() {
  if (tokenChars_ > 0) emit_(token_, tooLong_);
  token_.clear();
  tokenChars_ = 0;
  tooLong_ = false;
}

}  // namespace kc
