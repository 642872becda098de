#include "wordfile/tokenScanner.h"

// KC_NO_SIMD builds the portable scan, the one used where SSE2 is missing;
// the tests build it that way too.
#if defined(__SSE2__) && !defined(KC_NO_SIMD)
#define KC_SCAN_SSE2 1
#include <emmintrin.h>
#endif

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <future>
#include <limits>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "util/fd.h"
#include "util/utf8.h"
#include "wordfile/cleanup.h"
#include "wordfile/normalizer.h"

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

// What a byte of a raw token tells. kWide bytes (outside ASCII) send the
// token through the normaliser and its cache. kMark bytes are ASCII marks
// of the clean-up keys that do more than vanish ("'" of "it's", "-" and
// "_" that split): the keys are tried on the bytes, with no cache, whose
// lookup would cost more than that. kGone bytes are removed and nothing
// else, so a token whose only marks they are is cleaned by leaving them
// out. kOutOfClass bytes, upper-cased, are not in the pattern's class.
constexpr uint8_t kWide = 1;
constexpr uint8_t kOutOfClass = 2;
constexpr uint8_t kGone = 4;
constexpr uint8_t kMark = 8;

inline char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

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
          byte >= 0x80 ? kWide : (matcher_.asciiUpperInClass(byte) ? 0 : kOutOfClass);
      byteTable_[b] =
          static_cast<uint16_t>(static_cast<unsigned char>(asciiUpper(byte)) | flags << 8);
    }
    // Every key holds a mark (letters alone begin no key), so a token
    // without marks is left as it is. A mark that is a whole key deleting
    // itself, and in no longer key, can be dropped where it stands; any
    // other needs the keys tried in order.
    for (const auto& [key, value] : cleanupTable()) {
      for (char c : key) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) continue;
        uint16_t& entry = byteTable_[static_cast<unsigned char>(c)];
        const bool gone = key.size() == 1 && value.empty() && (entry >> 8 & kMark) == 0;
        entry = static_cast<uint16_t>((entry & 0xFF) | (gone ? kGone << 8 : kMark << 8));
      }
    }
    for (size_t i = 0; i < 64; ++i) {
      const char raw[2] = {'\xC3', static_cast<char>(0x80 + i)};
      int tokens = 0;
      Latin& entry = latin_[i];
      whole_.run(std::string_view(raw, 2), [&](std::string_view token, bool tooLong) {
        ++tokens;
        if (tooLong || token.size() != 2 || countChars(token) != 1) return;
        entry.bytes[0] = token[0];
        entry.bytes[1] = token[1];
        entry.simple = true;
      });
      if (tokens != 1) entry.simple = false;
    }
    const auto& table = cleanupTable();
    for (size_t i = 0; i < table.size(); ++i) {
      const auto first = static_cast<unsigned char>(table[i].first[0]);
      const auto upper = static_cast<unsigned char>(asciiUpper(first));
      // Keys are lower case; a raw letter may be either.
      startEntry_[first][startCount_[first]++] = static_cast<uint8_t>(i);
      if (upper != first) startEntry_[upper][startCount_[upper]++] = static_cast<uint8_t>(i);
    }
  }

  // The file offset of the raw token that follows; its tokens are counted
  // from 0.
  void startRawToken(uint64_t offset) {
    rawOffset_ = offset;
    piece_ = 0;
  }

  // A whole raw token of at most kMaxWholeToken bytes. False when the
  // visitor asked to stop.
  bool rawToken(std::string_view raw) {
    if (!visitor_.repeatsChangeNothing || raw.size() > kSeenKeyBytes) return judgeRawToken(raw);
    if (seenPaused_ > 0) {
      --seenPaused_;
      return judgeRawToken(raw);
    }
    // Real text repeats its common words over and over; when a repeat
    // changes nothing, the last raw tokens met are remembered in a small
    // table (a newcomer takes its slot) and a repeat of one is skipped.
    // Where few tokens repeat, the lookups cost more than they save: the
    // table then rests for a while, and is tried again later.
    if (++seenLooks_ == kSeenWindow) {
      if (seenHits_ < kSeenWindow * 5 / 8) seenPaused_ = kSeenPause;
      seenLooks_ = 0;
      seenHits_ = 0;
    }
    const SeenKey key = seenKey(raw);
    SeenKey& slot = seen_[key.slot()];
    if (slot == key) {
      ++seenHits_;
      return true;
    }
    slot = SeenKey{};
    if (!judgeRawToken(raw)) return false;
    slot = key;
    return true;
  }

  // A raw token judged and handed on in full.
  bool judgeRawToken(std::string_view raw) {
    // One look per byte and no branch: token bytes follow no pattern the
    // processor could predict.
    const size_t n = raw.size();
    unsigned flags = 0;
    for (size_t i = 0; i < n; ++i) {
      const uint16_t entry = byteTable_[static_cast<unsigned char>(raw[i])];
      flags |= entry;
      plain_[i] = static_cast<char>(entry);
    }
    flags >>= 8;
    if ((flags & (kWide | kMark)) == 0) {
      size_t size = n;
      if ((flags & kGone) != 0) {
        size = 0;
        for (size_t i = 0; i < n; ++i) {
          const uint16_t entry = byteTable_[static_cast<unsigned char>(raw[i])];
          if ((entry >> 8 & kGone) == 0) plain_[size++] = static_cast<char>(entry);
        }
        if (size == 0) return true;  // nothing but marks that vanish
      }
      const std::string_view token(plain_, size);
      // kGone bytes carry no kOutOfClass: only the kept bytes decide.
      return handOnPlain(token, matcher_.classifyAscii(token, (flags & kOutOfClass) == 0));
    }
    if ((flags & kWide) == 0) return markedToken(raw);
    if ((flags & (kMark | kGone)) == 0) {
      bool go = true;
      if (latinToken(raw, go)) return go;
    }
    return slowToken(raw);
  }

  // A raw token of ASCII bytes without marks and of characters U+00C0 to
  // U+00FF (the accented letters of most languages written in Latin
  // letters), each upper-cased by a table that the normaliser made of it:
  // no clean-up key can begin or end in such a token, so it needs no more.
  // False when the token holds anything else.
  bool latinToken(std::string_view raw, bool& go) {
    char* out = plain_;
    size_t chars = 0;
    const size_t n = raw.size();
    for (size_t i = 0; i < n; ++i) {
      const auto b = static_cast<unsigned char>(raw[i]);
      if (b < 0x80) {
        *out++ = static_cast<char>(byteTable_[b]);
      } else {
        if (b != 0xC3 || i + 1 >= n) return false;
        const auto c = static_cast<unsigned char>(raw[i + 1]);
        if ((c & 0xC0) != 0x80 || !latin_[c - 0x80].simple) return false;
        *out++ = latin_[c - 0x80].bytes[0];
        *out++ = latin_[c - 0x80].bytes[1];
        ++i;
      }
      if (++chars > kMaxTokenChars) return false;
    }
    const std::string_view token(plain_, static_cast<size_t>(out - plain_));
    go = handOnPlain(token, matcher_.classify(token, false));
    return true;
  }

  // A raw token of ASCII bytes holding a kMark: the clean-up keys tried at
  // each byte in table order, on the bytes as they are (a mark removed
  // first could complete another key), and the tokens between the spaces
  // of the replacements handed on one by one.
  bool markedToken(std::string_view raw) {
    const auto& table = cleanupTable();
    char* out = plain_;
    unsigned flags = 0;
    const auto endPiece = [&]() {
      if (out == plain_) return true;
      const std::string_view token(plain_, static_cast<size_t>(out - plain_));
      const bool allInClass = ((flags >> 8) & kOutOfClass) == 0;
      out = plain_;
      flags = 0;
      return handOnPlain(token, matcher_.classifyAscii(token, allInClass));
    };
    const size_t n = raw.size();
    for (size_t j = 0; j < n;) {
      const auto b = static_cast<unsigned char>(raw[j]);
      size_t used = 0;
      // A letter begins a key only when a mark follows it ("i'd", "x-ray").
      const bool tryKeys =
          startCount_[b] != 0 &&
          ((byteTable_[b] >> 8 & (kGone | kMark)) != 0 ||
           (j + 1 < n && (byteTable_[static_cast<unsigned char>(raw[j + 1])] >> 8 & kMark) != 0));
      for (uint8_t k = 0; tryKeys && k < startCount_[b] && used == 0; ++k) {
        const auto& [key, value] = table[startEntry_[b][k]];
        if (key.size() > n - j) continue;
        size_t m = 1;
        while (m < key.size() && asciiLower(raw[j + m]) == key[m]) ++m;
        if (m < key.size()) continue;
        used = key.size();
        for (const char v : value) {
          if (v == ' ') {
            if (!endPiece()) return false;
            continue;
          }
          const uint16_t entry = byteTable_[static_cast<unsigned char>(v)];
          flags |= entry;
          *out++ = static_cast<char>(entry);
        }
      }
      if (used > 0) {
        j += used;
        continue;
      }
      const uint16_t entry = byteTable_[b];
      flags |= entry;
      *out++ = static_cast<char>(entry);
      ++j;
    }
    return endPiece();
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
    return visitor_.accept(
        Word{token, visitor_.wantsRank ? hashBytes(token, rankSeed_) : 0, rawOffset_, piece_++});
  }

  // handOn for a token in plain_, which has room to read past its end.
  bool handOnPlain(std::string_view token, Verdict v) {
    if (v == Verdict::kUnmatched) visitor_.unmatched = true;
    if (v != Verdict::kAccept) return true;
    return visitor_.accept(
        Word{token, visitor_.wantsRank ? hashPadded(token, rankSeed_) : 0, rawOffset_, piece_++});
  }

  // The raw bytes of a token of up to kSeenKeyBytes bytes, zero-padded,
  // read as two whole words: the scan buffer goes on past every token.
  static constexpr size_t kSeenKeyBytes = 16;
  static constexpr int kSeenBits = 12;
  struct SeenKey {
    uint64_t low = 0, high = 0;
    uint64_t size = 0;  // 0: no token
    bool operator==(const SeenKey&) const = default;
    size_t slot() const {
      const uint64_t h = (low * 0x9E3779B97F4A7C15ULL) ^ (high * 0xC2B2AE3D27D4EB4FULL) ^ size;
      return static_cast<size_t>(fmix(h) >> (64 - kSeenBits));
    }
  };
  static SeenKey seenKey(std::string_view raw) {
    const size_t n = raw.size();
    SeenKey key;
    std::memcpy(&key.low, raw.data(), 8);
    std::memcpy(&key.high, raw.data() + 8, 8);
    // Masks rather than branches: token lengths follow no pattern.
    key.low &= ~uint64_t{0} >> (8 * (8 - std::min<size_t>(n, 8)));
    key.high &= n > 8 ? ~uint64_t{0} >> (8 * (16 - n)) : 0;
    key.size = n;
    return key;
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
    return visitor_.accept(Word{token, rank, rawOffset_, piece_++});
  }

  const TokenMatcher& matcher_;
  uint64_t rankSeed_;
  std::vector<SlowEntry> slow_ = std::vector<SlowEntry>(size_t{1} << kSlowBits);
  std::vector<SeenKey> seen_ = std::vector<SeenKey>(size_t{1} << kSeenBits);
  static constexpr uint32_t kSeenWindow = 8192;      // tokens judged at a time
  static constexpr uint32_t kSeenPause = 64 * 8192;  // tokens the table rests
  uint32_t seenLooks_ = 0;
  uint32_t seenHits_ = 0;
  uint32_t seenPaused_ = 0;
  TokenVisitor& visitor_;
  RawTokenNormalizer whole_;
  TokenNormalizer streamed_;
  bool go_ = true;
  uint64_t rawOffset_ = 0;
  uint32_t piece_ = 0;
  uint16_t byteTable_[256];  // upper-case byte, and the flags above it
  // Per second byte of a character 0xC3 begins: its upper-case form when
  // that is two bytes again and the normaliser makes nothing else of it.
  struct Latin {
    char bytes[2] = {};
    bool simple = false;
  };
  Latin latin_[64];
  // Per byte, the clean-up entries whose key begins with it, lower-cased,
  // in table order; count 0 for most.
  static constexpr size_t kMaxStarts = 8;
  uint8_t startCount_[256] = {};
  uint8_t startEntry_[256][kMaxStarts] = {};
  // A marked token can grow by a few bytes in its last piece ("I'D" gives
  // "WOULD"), and the rank hash reads whole words past a token's end.
  char plain_[kMaxWholeToken + 64] = {};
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
        scanner->startRawToken(bufferAt + tokenStart);
        const bool go = raw.size() <= kMaxWholeToken ? scanner->rawToken(raw)
                                                     : scanner->longTokenPiece(raw, true);
        if (!go) return;
      }
    }
    if (inToken) {
      const std::string_view raw(data + tokenStart, size - tokenStart);
      if (atEnd) {
        scanner->startRawToken(bufferAt + tokenStart);
        const bool go = raw.size() <= kMaxWholeToken ? scanner->rawToken(raw)
                                                     : scanner->longTokenPiece(raw, true);
        if (!go) return;
      } else if (raw.size() <= kMaxWholeToken) {
        // The token may go on in the next chunk.
        std::memmove(buffer.data(), raw.data(), raw.size());
        carry = raw.size();
      } else {
        scanner->startRawToken(bufferAt + tokenStart);
        if (!scanner->longTokenPiece(raw, false)) return;
        inLong = true;
      }
    }
    if (atEnd) return;
    bufferAt += size - carry;
  }
}

namespace {

// Bytes [from, to) of an open file, read by position, so that two parts of
// one file can be read at once. A read error ends the part, as it ends a
// stream.
class FileRange : public std::streambuf {
 public:
  FileRange(int fd, off_t from, off_t to) : fd_(fd), at_(from), to_(to) {}

 protected:
  std::streamsize xsgetn(char* s, std::streamsize n) override {
    std::streamsize got = 0;
    if (gptr() < egptr()) {
      *s = *gptr();
      gbump(1);
      got = 1;
    }
    while (got < n && at_ < to_) {
      const auto want = static_cast<size_t>(std::min<off_t>(n - got, to_ - at_));
      const ssize_t r = ::pread(fd_, s + got, want, at_);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) {
        at_ = to_;
        break;
      }
      at_ += r;
      got += r;
    }
    return got;
  }

  // Only where the reading stands: the scan counts offsets from there.
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
    if (off != 0 || dir != std::ios_base::cur) return pos_type(off_type(-1));
    return pos_type(at_ - (egptr() - gptr()));
  }

  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (xsgetn(&byte_, 1) != 1) return traits_type::eof();
    setg(&byte_, &byte_, &byte_ + 1);
    return traits_type::to_int_type(byte_);
  }

 private:
  int fd_;
  off_t at_;
  off_t to_;
  char byte_ = 0;
};

// The first ASCII white space at or after `from`, or -1 when there is none.
off_t whiteSpaceFrom(int fd, off_t from) {
  char block[1 << 16];
  for (;;) {
    const ssize_t r = ::pread(fd, block, sizeof block, from);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return -1;
    for (ssize_t i = 0; i < r; ++i)
      if (isRawSpace(block[i])) return from + i;
    from += r;
  }
}

}  // namespace

void scanFileTokens(const std::string& path, std::istream& in, const TokenMatcher& matcher,
                    uint64_t rankSeed, TokenVisitor& visitor, const ScanLimits& limits) {
  const unsigned cores = limits.cores != 0 ? limits.cores : std::thread::hardware_concurrency();
  std::unique_ptr<TokenVisitor> twin = cores >= 2 ? visitor.twin() : nullptr;
  if (twin == nullptr) return scanTokens(in, matcher, rankSeed, visitor, limits);
  // Both parts are read from one descriptor of their own, so that they
  // come from the same file even if the name is given to another meanwhile.
  const Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<uint64_t>(st.st_size) < limits.splitBytes)
    return scanTokens(in, matcher, rankSeed, visitor, limits);
  unsigned char head[3] = {};
  const bool marked =
      ::pread(file.get(), head, 3, 0) == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF;
  const off_t start = marked ? 3 : 0;
  // Tokens end at ASCII white space and nothing is carried from one to the
  // next, so parts cut there give the tokens of the whole.
  const off_t cut = whiteSpaceFrom(file.get(), start + (st.st_size - start) / 2);
  if (cut < 0) return scanTokens(in, matcher, rankSeed, visitor, limits);
  std::future<void> later;
  try {
    later = std::async(std::launch::async, [&] {
      FileRange range(file.get(), cut, std::numeric_limits<off_t>::max());
      std::istream part(&range);
      scanTokens(part, matcher, rankSeed, *twin, limits);
    });
  } catch (const std::system_error&) {
    return scanTokens(in, matcher, rankSeed, visitor, limits);  // no second thread to be had
  }
  FileRange range(file.get(), start, cut);
  std::istream part(&range);
  scanTokens(part, matcher, rankSeed, visitor, limits);
  later.get();
  visitor.absorb(*twin);
}

}  // namespace kc
