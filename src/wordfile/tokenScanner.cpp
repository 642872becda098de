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
#include <streambuf>
#include <string_view>
#include <vector>

#include "wordfile/rawTokenScanner.h"

namespace kc {

namespace {

// Bit i is set when p[i] is ASCII white space, for 64 bytes.
inline uint64_t spaceMask(const char* p) {
#ifdef KC_SCAN_SSE2
  uint64_t mask = 0;
  for (int part = 0; part < 4; ++part) {
    const __m128i v =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * static_cast<ptrdiff_t>(part)));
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

// Where scanChunk stopped because the visitor asked to.
constexpr size_t kStopped = ~size_t{0};

// Hands on every raw token that ends in data[from, size), whose first byte
// stands at file offset `at`. Returns where a raw token still open at the
// end of the data starts (`size` when none), or kStopped.
size_t scanChunk(RawTokenScanner& scanner, const char* data, size_t from, size_t size,
                 uint64_t at) {
  // Token boundaries are the changes between white space and the rest,
  // found 64 bytes at a time.
  size_t tokenStart = size;
  uint64_t previousSpace = 1;
  for (size_t o = from; o < size; o += 64) {
    const uint64_t space = spaceMask(data + o);
    uint64_t changes = space ^ ((space << 1) | previousSpace);
    previousSpace = space >> 63;
    if (size - o < 64) changes &= (uint64_t{1} << (size - o)) - 1;
    while (changes != 0) {
      const int bit = std::countr_zero(changes);
      changes &= changes - 1;
      const size_t boundary = o + static_cast<size_t>(bit);
      if (((space >> bit) & 1) == 0) {
        tokenStart = boundary;
        continue;
      }
      const std::string_view raw(data + tokenStart, boundary - tokenStart);
      if (!scanner.completeToken(at + tokenStart, raw)) return kStopped;
      tokenStart = size;
    }
  }
  return tokenStart;
}

}  // namespace

void scanTokens(std::istream& in, const TokenMatcher& matcher, uint64_t rankSeed,
                TokenVisitor& visitor, const ScanLimits& limits) {
  std::streambuf* source = in.rdbuf();
  if (source == nullptr) return;
  // Big enough to go on the heap.
  const auto scanner = std::make_unique<RawTokenScanner>(matcher, rankSeed, visitor);
  // Slack after the data lets blocks be loaded whole.
  constexpr size_t kSlack = 64;
  std::vector<char> buffer(limits.chunkBytes + kMaxWholeToken + kSlack);
  size_t carry = 0;     // length of a short token cut by the chunk end
  bool inLong = false;  // a long raw token is being streamed
  // The file offset of buffer[0], from wherever the stream stands.
  const std::streamoff start = source->pubseekoff(0, std::ios::cur, std::ios::in);
  uint64_t bufferAt = start > 0 ? static_cast<uint64_t>(start) : 0;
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
    const size_t open = scanChunk(*scanner, data, from, size, bufferAt);
    if (open == kStopped) return;
    if (open < size) {
      const std::string_view raw(data + open, size - open);
      if (atEnd) {
        if (!scanner->completeToken(bufferAt + open, raw)) return;
      } else if (raw.size() <= kMaxWholeToken) {
        // The token may go on in the next chunk.
        std::memmove(buffer.data(), raw.data(), raw.size());
        carry = raw.size();
      } else {
        scanner->startRawToken(bufferAt + open);
        if (!scanner->longTokenPiece(raw, false)) return;
        inLong = true;
      }
    }
    if (atEnd) return;
    bufferAt += size - carry;
  }
}

}  // namespace kc
