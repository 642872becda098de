#include "wordfile/tokenScanner.h"

// KC_NO_SIMD builds the portable scan, the one used where SSE2 is missing;
// the tests build it that way too.
#if defined(__SSE2__) && !defined(KC_NO_SIMD)
#define KC_SCAN_SSE2 1
#include <emmintrin.h>
#endif

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wordfile/normalizer.h"
#include "wordfile/cleanup.h"

namespace kc {

namespace {

// A raw token up to this size is normalised whole; a longer one is
// streamed through the normaliser without being held.
constexpr size_t kMaxWholeToken = 4096;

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

// What a byte of a raw token tells: kSpecial bytes (outside ASCII, or one
// of the marks the clean-up keys hold) send the token through the
// normaliser, which the others leave to ASCII upper-casing alone;
// kOutOfClass bytes, upper-cased, are not in the pattern's class.
constexpr uint8_t kSpecial = 1;
constexpr uint8_t kOutOfClass = 2;

inline char asciiUpper(unsigned char b) {
  return static_cast<char>(b >= 'a' && b <= 'z' ? b - 32 : b);
}

class Scanner {
 public:
  Scanner(const TokenMatcher& matcher, uint64_t rankSeed, TokenVisitor& visitor)
      : matcher_(matcher),
        rankSeed_(rankSeed),
        visitor_(visitor),
        streamed_([this](std::string_view token, bool tooLong) {
          if (go_) go_ = handOn(token, matcher_.classify(token, tooLong));
        }) {
    for (int b = 0; b < 256; ++b) {
      const auto byte = static_cast<unsigned char>(b);
      const uint8_t flags =
          byte >= 0x80 ? kSpecial : (matcher_.asciiUpperInClass(byte) ? 0 : kOutOfClass);
      byteTable_[b] = static_cast<uint16_t>(static_cast<unsigned char>(asciiUpper(byte)) | flags << 8);
    }
    // A key whose letters are all there but whose marks are not cannot
    // match, so only the marks count.
    for (const auto& [key, value] : cleanupTable())
      for (char c : key)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
          byteTable_[static_cast<unsigned char>(c)] |= kSpecial << 8;
  }

  // A whole raw token of at most kMaxWholeToken bytes. False when the
  // visitor asked to stop.
  bool rawToken(std::string_view raw) {
    // One look per byte and no branch: token bytes follow no pattern the
    // processor could predict.
    char* out = plain_;
    unsigned flags = 0;
    for (const char c : raw) {
      const uint16_t entry = byteTable_[static_cast<unsigned char>(c)];
      flags |= entry;
      *out++ = static_cast<char>(entry);
    }
    flags >>= 8;
    if ((flags & kSpecial) == 0) {
      const std::string_view token(plain_, raw.size());
      return handOn(token, matcher_.classifyAscii(token, (flags & kOutOfClass) == 0));
    }
    return slowToken(raw);
  }

  // A raw token too long to take whole, in pieces; `last` ends it.
  bool longTokenPiece(std::string_view piece, bool last) {
    go_ = true;
    streamed_.feed(piece);
    if (last) streamed_.finish();
    return go_;
  }

 private:
  bool handOn(std::string_view token, Verdict v) {
    if (v == Verdict::kUnmatched) visitor_.unmatched = true;
    if (v != Verdict::kAccept) return true;
    return visitor_.accept(Word{token, visitor_.wantsRank ? hashBytes(token, rankSeed_) : 0});
  }

  // Raw tokens of up to kSlowKeyBytes bytes giving up to kSlowTokens
  // tokens of kSlowText bytes in all are cached, in a fixed table where a
  // newcomer takes the place of the one before it.
  static constexpr size_t kSlowKeyBytes = 24;
  static constexpr size_t kSlowTokens = 3;
  static constexpr size_t kSlowText = 40;
  static constexpr int kSlowBits = 12;
  struct SlowKey {
    uint64_t word[kSlowKeyBytes / 8] = {};  // the raw bytes, zero-padded
    uint64_t size = 0;                      // 0: no token
    bool operator==(const SlowKey&) const = default;
    size_t slot() const {
      const uint64_t h = (word[0] * 0x9E3779B97F4A7C15ULL) ^ (word[1] * 0xC2B2AE3D27D4EB4FULL) ^
                         (word[2] * 0x165667B19E3779F9ULL) ^ size;
      return static_cast<size_t>(fmix(h) >> (64 - kSlowBits));
    }
  };
  struct SlowEntry {
    SlowKey key;
    uint64_t ranks[kSlowTokens] = {};
    Verdict verdicts[kSlowTokens] = {};
    uint8_t sizes[kSlowTokens] = {};
    uint8_t count = 0;
    char text[kSlowText] = {};
  };

  // A short raw token that needs the normaliser, from the cache of what it
  // gave last time (repeated text meets the same ones again and again), or
  // normalised and then cached. The raw bytes must lie in the scan buffer,
  // which is read a little past their end.
  bool slowToken(std::string_view raw) {
    if (raw.size() > kSlowKeyBytes) return normalise(raw, nullptr);
    SlowKey key{};
    const size_t n = raw.size();
    for (size_t w = 0; w * 8 < n; ++w) {
      std::memcpy(&key.word[w], raw.data() + 8 * w, 8);
      if (n - 8 * w < 8) key.word[w] &= (uint64_t{1} << (8 * (n - 8 * w))) - 1;
    }
    key.size = n;
    SlowEntry& e = slow_[key.slot()];
    if (e.key == key) {
      const char* text = e.text;
      for (size_t i = 0; i < e.count; ++i) {
        const std::string_view token(text, e.sizes[i]);
        text += e.sizes[i];
        if (!deliver(token, e.verdicts[i], e.ranks[i])) return false;
      }
      return true;
    }
    e.key = SlowKey{};  // filled again below, and kept only when complete
    if (!normalise(raw, &e)) return go_;
    e.key = key;
    return true;
  }

  // Normalises a raw token and hands on its tokens; records them in `into`
  // when they fit (into->count above kSlowTokens marks an overflow). False
  // when the visitor asked to stop.
  bool normalise(std::string_view raw, SlowEntry* into) {
    go_ = true;
    size_t used = 0;
    if (into != nullptr) into->count = 0;
    bool fits = true;
    whole_.run(raw, [&](std::string_view token, bool tooLong) {
      if (!go_) return;
      const Verdict v = matcher_.classify(token, tooLong);
      const uint64_t rank =
          v == Verdict::kAccept && visitor_.wantsRank ? hashBytes(token, rankSeed_) : 0;
      if (into != nullptr && fits) {
        if (into->count < kSlowTokens && used + token.size() <= kSlowText) {
          std::memcpy(into->text + used, token.data(), token.size());
          used += token.size();
          into->sizes[into->count] = static_cast<uint8_t>(token.size());
          into->verdicts[into->count] = v;
          into->ranks[into->count] = rank;
          ++into->count;
        } else {
          fits = false;
        }
      }
      go_ = deliver(token, v, rank);
    });
    return go_ && fits;
  }

  bool deliver(std::string_view token, Verdict v, uint64_t rank) {
    if (v == Verdict::kUnmatched) visitor_.unmatched = true;
    if (v != Verdict::kAccept) return true;
    return visitor_.accept(Word{token, rank});
  }


  const TokenMatcher& matcher_;
  uint64_t rankSeed_;
  std::vector<SlowEntry> slow_ = std::vector<SlowEntry>(size_t{1} << kSlowBits);
  TokenVisitor& visitor_;
  RawTokenNormalizer whole_;
  TokenNormalizer streamed_;
  bool go_ = true;
  uint16_t byteTable_[256];  // upper-case byte, and the flags above it
  char plain_[kMaxWholeToken];
};

}  // namespace

void scanTokens(std::istream& in, const TokenMatcher& matcher, uint64_t rankSeed,
                TokenVisitor& visitor, const ScanLimits& limits) {
  std::streambuf* source = in.rdbuf();
  if (source == nullptr) return;
  // Big enough to go on the heap.
  const auto scanner = std::make_unique<Scanner>(matcher, rankSeed, visitor);
  // Slack after the data lets blocks be loaded whole.
  constexpr size_t kSlack = 64;
  std::vector<char> buffer(limits.chunkBytes + kMaxWholeToken + kSlack);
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
      if (!scanner->longTokenPiece(std::string_view(data, from), last)) return;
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
        const bool go = raw.size() <= kMaxWholeToken ? scanner->rawToken(raw)
                                                     : scanner->longTokenPiece(raw, true);
        if (!go) return;
      }
    }
    if (inToken) {
      const std::string_view raw(data + tokenStart, size - tokenStart);
      if (atEnd) {
        const bool go = raw.size() <= kMaxWholeToken ? scanner->rawToken(raw)
                                                     : scanner->longTokenPiece(raw, true);
        if (!go) return;
      } else if (raw.size() <= kMaxWholeToken) {
        // The token may go on in the next chunk.
        std::memmove(buffer.data(), raw.data(), raw.size());
        carry = raw.size();
      } else {
        if (!scanner->longTokenPiece(raw, false)) return;
        inLong = true;
      }
    }
    if (atEnd) return;
  }
}

}  // namespace kc
