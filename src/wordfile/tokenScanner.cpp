#include "wordfile/tokenScanner.h"

// KC_NO_SIMD builds the portable scan, the one used where SSE2 is missing;
// the tests build it that way too.
#if defined(__SSE2__) && !defined(KC_NO_SIMD)
#define KC_SCAN_SSE2 1
#include <emmintrin.h>
#endif

#include <bit>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wordfile/normalizer.h"
#include "wordfile/scanCache.h"

namespace kc {

namespace {

// A raw token up to this size is judged whole and cached; a longer one is
// streamed through the normalizer without being held.
constexpr size_t kMaxCachedToken = 4096;

// ASCII white space: raw tokens are cut here. Other white space is found
// by the normalizer inside a raw token.
struct AsciiSpace {
  bool table[256] = {};
  constexpr AsciiSpace() {
    for (char c : {' ', '\t', '\n', '\v', '\f', '\r'}) table[static_cast<unsigned char>(c)] = true;
  }
};
constexpr AsciiSpace kAsciiSpace;

inline bool isRawSpace(char c) { return kAsciiSpace.table[static_cast<unsigned char>(c)]; }

// Bit i is set when p[i] is ASCII white space, for 64 bytes.
inline uint64_t spaceMask(const char* p) {
#ifdef KC_SCAN_SSE2
  uint64_t mask = 0;
  for (int part = 0; part < 4; ++part) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
    const __m128i blank = _mm_cmpeq_epi8(v, _mm_set1_epi8(' '));
    // Tab to carriage return are 9 to 13: v - 9 is at most 4.
    const __m128i shifted = _mm_sub_epi8(v, _mm_set1_epi8(9));
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(shifted, _mm_set1_epi8(4)), shifted);
    const auto bits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(blank, control)));
    mask |= static_cast<uint64_t>(bits) << (16 * part);
  }
  return mask;
#else
  uint64_t mask = 0;
  for (int i = 0; i < 64; ++i)
    if (isRawSpace(p[i])) mask |= uint64_t{1} << i;
  return mask;
#endif
}

class Scanner {
 public:
  Scanner(const TokenMatcher& matcher, uint64_t rankSeed, TokenVisitor& visitor,
          const ScanLimits& limits)
      : matcher_(matcher),
        rankSeed_(rankSeed),
        visitor_(visitor),
        limits_(limits),
        normalizer_([this](std::string_view token, bool tooLong) {
          emitted_.push_back({std::string(token), tooLong});
        }) {}

  void prefetch(const RawKey& key) const { cache_.prefetch(key); }

  // False when the visitor asked to stop.
  bool shortToken(const RawKey& key) {
    const RawCache::Slot* slot = cache_.find(key);
    if (slot == nullptr) {
      if (cache_.bytes() + words_.bytes() > limits_.cacheBytes) {
        cache_.clear();
        words_.clear();
        visitor_.wordsDropped();
      }
      normalizer_.feed(key.text);
      normalizer_.finish();
      ids_.clear();
      bool unmatched = false;
      for (const auto& [token, tooLong] : emitted_) {
        const Verdict v = judge(token, tooLong);
        if (v == Verdict::kUnmatched) unmatched = true;
        if (v == Verdict::kAccept) ids_.push_back(&words_.at(idOf(token, false)));
      }
      emitted_.clear();
      slot = cache_.insert(key, ids_, unmatched);
      if (slot == nullptr) {
        if (unmatched) visitor_.unmatched = true;
        for (Word* w : ids_)
          if (!visitor_.accept(*w)) return false;
        return true;
      }
    }
    visitor_.unmatched |= slot->unmatched != 0;
    Word* const* words = cache_.ids(*slot);
    for (uint32_t k = 0; k < slot->idsCount; ++k)
      if (!visitor_.accept(*words[k])) return false;
    return true;
  }

  // A raw token too long to cache, in pieces; `last` ends it.
  bool longTokenPiece(std::string_view piece, bool last) {
    normalizer_.feed(piece);
    if (last) normalizer_.finish();
    bool go = true;
    for (const auto& [token, tooLong] : emitted_) {
      if (!go) break;
      const Verdict v = judge(token, tooLong);
      if (v == Verdict::kUnmatched) visitor_.unmatched = true;
      if (v == Verdict::kAccept) go = visitor_.accept(words_.at(idOf(token, true)));
    }
    emitted_.clear();
    return go;
  }

 private:
  Verdict judge(const std::string& token, bool tooLong) {
    if (!tooLong && words_.find(token) != nullptr) return Verdict::kAccept;
    return matcher_.classify(token, tooLong);
  }

  // mayDrop: no ids are held outside the cache, so the tables may be
  // dropped here when they are over budget.
  uint32_t idOf(const std::string& token, bool mayDrop) {
    if (const uint32_t* id = words_.find(token)) return *id;
    if (mayDrop && cache_.bytes() + words_.bytes() > limits_.cacheBytes) {
      // A long raw token can hold any number of distinct words; the cache
      // refers to them by id, so it goes too.
      cache_.clear();
      words_.clear();
      visitor_.wordsDropped();
    }
    return words_.add(token, rankSeed_, visitor_);
  }

  const TokenMatcher& matcher_;
  uint64_t rankSeed_;
  TokenVisitor& visitor_;
  ScanLimits limits_;
  TokenNormalizer normalizer_;
  std::vector<std::pair<std::string, bool>> emitted_;
  std::vector<Word*> ids_;
  RawCache cache_;
  WordTable words_;
};

}  // namespace

void scanTokens(std::istream& in, const TokenMatcher& matcher, uint64_t rankSeed,
                TokenVisitor& visitor, const ScanLimits& limits) {
  std::streambuf* source = in.rdbuf();
  if (source == nullptr) return;
  Scanner scanner(matcher, rankSeed, visitor, limits);
  // Slack after the data lets blocks and keys be loaded whole.
  constexpr size_t kSlack = 64;
  std::vector<char> buffer(limits.chunkBytes + kMaxCachedToken + kSlack);
  // Tokens are looked up in batches: the cache slots of the whole batch are
  // fetched from memory while the first ones are being handled.
  constexpr size_t kBatch = 16;
  RawKey batch[kBatch];
  size_t batched = 0;
  const auto flush = [&]() {
    for (size_t b = 0; b < batched; ++b)
      if (!scanner.shortToken(batch[b])) return false;
    batched = 0;
    return true;
  };
  size_t carry = 0;     // length of a short token cut by the chunk end
  bool inLong = false;  // a long raw token is being streamed
  for (;;) {
    const auto got = static_cast<size_t>(
        source->sgetn(buffer.data() + carry, static_cast<std::streamsize>(limits.chunkBytes)));
    const bool atEnd = got == 0;
    const size_t size = carry + got;
    carry = 0;
    const char* const data = buffer.data();
    std::memset(buffer.data() + size, 0, kSlack);
    size_t from = 0;
    if (inLong) {
      while (from < size && !isRawSpace(data[from])) ++from;
      const bool last = from < size || atEnd;
      if (!scanner.longTokenPiece(std::string_view(data, from), last)) return;
      inLong = !last;
    }
    // Token boundaries are the changes between white space and the rest,
    // found 64 bytes at a time.
    size_t tokenStart = 0;
    bool inToken = false;
    uint64_t previousSpace = 1;
    for (size_t o = from; o < size; o += 64) {
      const uint64_t space = spaceMask(data + o);
      uint64_t changes = space ^ ((space << 1) | previousSpace);
      previousSpace = space >> 63;
      if (size - o < 64) changes &= (uint64_t{1} << (size - o)) - 1;
      while (changes != 0) {
        const int bit = std::countr_zero(changes);
        changes &= changes - 1;
        const size_t at = o + static_cast<size_t>(bit);
        if (((space >> bit) & 1) == 0) {
          tokenStart = at;
          inToken = true;
          continue;
        }
        inToken = false;
        const std::string_view raw(data + tokenStart, at - tokenStart);
        if (raw.size() <= kMaxCachedToken) {
          batch[batched] = makeKey(raw, true);
          scanner.prefetch(batch[batched]);
          if (++batched == kBatch && !flush()) return;
        } else if (!flush() || !scanner.longTokenPiece(raw, true)) {
          return;
        }
      }
    }
    // The batch points into the buffer: it is handled before the buffer
    // is refilled.
    if (!flush()) return;
    if (inToken) {
      const std::string_view raw(data + tokenStart, size - tokenStart);
      if (atEnd) {
        const bool go = raw.size() <= kMaxCachedToken ? scanner.shortToken(makeKey(raw, true))
                                                      : scanner.longTokenPiece(raw, true);
        if (!go) return;
      } else if (raw.size() <= kMaxCachedToken) {
        // The token may go on in the next chunk.
        std::memmove(buffer.data(), raw.data(), raw.size());
        carry = raw.size();
      } else {
        if (!scanner.longTokenPiece(raw, false)) return;
        inLong = true;
      }
    }
    if (atEnd) return;
  }
}

}  // namespace kc
