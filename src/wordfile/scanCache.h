// The token scanner's memory of what it has judged: the table of distinct
// accepted words and the cache from raw tokens to those words, so that a
// token met again costs a lookup instead of a clean-up and a match.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "wordfile/word.h"

namespace kc {

// Distinct accepted tokens; ids are positions and stay valid until clear().
class WordTable {
 public:
  Word& at(uint32_t id) { return words_[id]; }
  const uint32_t* find(std::string_view text) const {
    const auto it = index_.find(text);
    return it == index_.end() ? nullptr : &it->second;
  }
  // Tells the visitor of the new word.
  uint32_t add(std::string_view text, uint64_t seed, TokenVisitor& visitor);
  size_t bytes() const { return bytes_; }
  // Gives the memory back.
  void clear();

 private:
  std::deque<Word> words_;
  std::unordered_map<std::string_view, uint32_t> index_;
  size_t bytes_ = 0;
};

// A raw token as the cache sees it: its first 16 bytes as two words (zero
// past the end), its length and its hash.
struct RawKey {
  std::string_view text;
  uint64_t k0 = 0, k1 = 0;
  uint64_t hash = 0;
};

// `padded`: at least 16 readable bytes from text.data(), so the two words
// are loaded whole and masked instead of copied byte by byte.
inline __attribute__((always_inline)) RawKey makeKey(std::string_view text, bool padded) {
  constexpr uint64_t kCacheSeed = 0x6a09e667f3bcc909ULL;
  const auto load8 = [](const char* p) {
    uint64_t v = 0;
    std::memcpy(&v, p, 8);
    return v;
  };
  RawKey key;
  key.text = text;
  const size_t n = text.size();
  if (padded) {
    // Masks rather than branches: token lengths follow no pattern the
    // processor could predict. Tokens are never empty.
    const size_t low = std::min<size_t>(n, 8);
    const size_t high = std::min<size_t>(n, 16);
    key.k0 = load8(text.data()) & (~uint64_t{0} >> (8 * (8 - low)));
    const uint64_t highMask = n > 8 ? ~uint64_t{0} >> (8 * (16 - high)) : 0;
    key.k1 = load8(text.data() + 8) & highMask;
  } else {
    std::memcpy(&key.k0, text.data(), std::min<size_t>(n, 8));
    if (n > 8) std::memcpy(&key.k1, text.data() + 8, std::min<size_t>(n - 8, 8));
  }
  if (n <= 16) {
    key.hash = fmix((key.k0 * 0x9E3779B97F4A7C15ULL) ^ (key.k1 * 0xC2B2AE3D27D4EB4FULL) ^ n);
  } else {
    key.hash = hashBytes(text, kCacheSeed);
  }
  return key;
}

// Raw token -> the ids of its accepted tokens and whether any of its tokens
// failed to match. Open addressing over a flat array of 32-byte slots that
// hold short keys themselves, so a lookup touches one cache line.
class RawCache {
 public:
  struct alignas(32) Slot {
    uint64_t k0 = 0, k1 = 0;
    uint32_t length = 0;
    uint32_t keyOffset = 0;  // the whole key, for keys over 16 bytes
    uint32_t idsOffset = 0;
    uint16_t idsCount = 0;
    uint8_t unmatched = 0;
    uint8_t used = 0;
  };
  static_assert(sizeof(Slot) == 32);

  RawCache() { clear(); }

  void prefetch(const RawKey& key) const { __builtin_prefetch(&slots_[key.hash & mask_]); }

  const Slot* find(const RawKey& key) const {
    for (size_t i = key.hash & mask_;; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (s.used == 0) return nullptr;
      if (s.k0 == key.k0 && s.k1 == key.k1 && s.length == key.text.size() &&
          (s.length <= 16 ||
           std::memcmp(keys_.data() + s.keyOffset + 16, key.text.data() + 16, s.length - 16) == 0))
        return &s;
    }
  }

  // Null when the token has too many parts to be worth caching.
  const Slot* insert(const RawKey& key, const std::vector<Word*>& ids, bool unmatched);

  Word* const* ids(const Slot& s) const { return ids_.data() + s.idsOffset; }

  size_t bytes() const {
    return keys_.size() + slots_.size() * sizeof(Slot) + ids_.size() * sizeof(Word*);
  }

  // Gives the memory back, not just the entries: a cleared cache must not
  // keep the size it had outgrown.
  void clear();

 private:
  Slot& place(const Slot& s, uint64_t hash);
  void grow();

  std::vector<Slot> slots_;
  std::vector<uint64_t> hashes_;  // kept apart: only growing needs them
  size_t mask_ = 0;
  size_t used_ = 0;
  std::string keys_;
  std::vector<Word*> ids_;  // words live in the word table, cleared together
};

}  // namespace kc
