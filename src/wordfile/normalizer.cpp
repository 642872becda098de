#include "wordfile/normalizer.h"

#include <cstdint>

#include "util/utf8.h"
#include "wordfile/cleanup.h"

namespace kc {

namespace {

// The longest clean-up key ("u-turn"): a key decision needs this many
// characters in view.
constexpr size_t kLongestKey = 6;

}  // namespace

// For each ASCII character, the clean-up entries whose key starts with it,
// in table order (at most kMaxStarts of them).
constexpr size_t kMaxStarts = 8;
struct CleanupKeyStarts {
  uint8_t count[128] = {};
  uint8_t entry[128][kMaxStarts] = {};
  // Whether a key is this one character, and the second characters of the
  // longer keys: most letters that begin a key ("i'll") are followed by
  // another letter, which ends the search at once.
  bool single[128] = {};
  uint64_t second[128][2] = {};
  CleanupKeyStarts() {
    const auto& table = cleanupTable();
    for (size_t i = 0; i < table.size(); ++i) {
      const std::string_view key = table[i].first;
      const auto c = static_cast<unsigned char>(key[0]);
      entry[c][count[c]++] = static_cast<uint8_t>(i);
      if (key.size() == 1) {
        single[c] = true;
      } else {
        const auto d = static_cast<unsigned char>(key[1]);
        second[c][d >> 6] |= uint64_t{1} << (d & 63);
      }
    }
  }
};

namespace {

const CleanupKeyStarts& keyStarts() {
  static const CleanupKeyStarts starts;
  return starts;
}

}  // namespace

void RawTokenNormalizer::lowerAll(std::string_view raw) {
  // Never more characters than bytes: written in place, then cut.
  lower_.resize(raw.size());
  char32_t* out = lower_.data();
  for (size_t i = 0; i < raw.size();) {
    const auto b = static_cast<unsigned char>(raw[i]);
    if (b < 0x80) {
      *out++ = b >= 'A' && b <= 'Z' ? b + 32u : b;
      ++i;
    } else {
      *out++ = foldQuote(lowerChar(decodeUtf8At(raw, i)));
    }
  }
  lower_.resize(static_cast<size_t>(out - lower_.data()));
}

RawTokenNormalizer::RawTokenNormalizer()
    : keyCount_(keyStarts().count), starts_(&keyStarts()), table_(&cleanupTable()) {}

char32_t RawTokenNormalizer::upperWide(char32_t c) {
  const char32_t upper = upperChar(c);
  return isSpace(upper) ? kSpace : upper;
}

size_t RawTokenNormalizer::cleanupAt(size_t j, std::string_view& value) const {
  const char32_t first = lower_[j];
  if (first >= 128) return 0;
  // Held rather than asked for: each call would test a guard variable.
  const CleanupKeyStarts& starts = *starts_;
  if (!starts.single[first]) {
    if (j + 1 >= lower_.size()) return 0;
    const char32_t next = lower_[j + 1];
    if (next >= 128 || ((starts.second[first][next >> 6] >> (next & 63)) & 1) == 0) return 0;
  }
  const auto& table = *table_;
  for (uint8_t k = 0; k < starts.count[first]; ++k) {
    const auto& [key, replacement] = table[starts.entry[first][k]];
    if (key.size() > lower_.size() - j) continue;
    bool match = true;
    for (size_t m = 1; m < key.size() && match; ++m)
      match = lower_[j + m] == static_cast<unsigned char>(key[m]);
    if (!match) continue;
    value = replacement;
    return key.size();
  }
  return 0;
}

void RawTokenNormalizer::appendWide(char32_t c) { appendUtf8(token_, c); }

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
    if (static_cast<unsigned char>(pending_[i]) >= 0x80 && !atEnd && pending_.size() - i < 4) break;
    window_.push_back(foldQuote(lowerChar(decodeUtf8At(pending_, i))));
    if (window_.size() >= kLongestKey) cleanStep();
  }
  pending_.erase(0, i);
}

void TokenNormalizer::cleanStep() {
  const CleanupKeyStarts& starts = keyStarts();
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
