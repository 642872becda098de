#include "wordfile/rawTokenScanner.h"

#include <algorithm>
#include <cstring>

#include "util/utf8.h"
#include "wordfile/cleanup.h"

namespace kc {

namespace {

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

}  // namespace

RawTokenScanner::RawTokenScanner(const TokenMatcher& matcher, uint64_t rankSeed,
                                 TokenVisitor& visitor)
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

bool RawTokenScanner::rawToken(std::string_view raw) {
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
bool RawTokenScanner::judgeRawToken(std::string_view raw) {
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
bool RawTokenScanner::latinToken(std::string_view raw, bool& go) {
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
bool RawTokenScanner::markedToken(std::string_view raw) {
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

bool RawTokenScanner::longTokenPiece(std::string_view piece, bool last) {
  go_ = true;
  streamed_.feed(piece);
  if (last) streamed_.finish();
  return go_;
}

bool RawTokenScanner::handOn(std::string_view token, Verdict v) {
  if (v == Verdict::kUnmatched) visitor_.unmatched = true;
  if (v != Verdict::kAccept) return true;
  return visitor_.accept(
      Word{token, visitor_.wantsRank ? hashBytes(token, rankSeed_) : 0, rawOffset_, piece_++});
}

// handOn for a token in plain_, which has room to read past its end.
bool RawTokenScanner::handOnPlain(std::string_view token, Verdict v) {
  if (v == Verdict::kUnmatched) visitor_.unmatched = true;
  if (v != Verdict::kAccept) return true;
  return visitor_.accept(
      Word{token, visitor_.wantsRank ? hashPadded(token, rankSeed_) : 0, rawOffset_, piece_++});
}

RawTokenScanner::SeenKey RawTokenScanner::seenKey(std::string_view raw) {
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

// A short raw token that needs the normaliser, from the cache of what it
// gave last time (repeated text meets the same ones again and again), or
// normalised and then cached. The raw bytes must lie in the scan buffer,
// which is read a little past their end.
bool RawTokenScanner::slowToken(std::string_view raw) {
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
bool RawTokenScanner::normalise(std::string_view raw, SlowEntry* into) {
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

bool RawTokenScanner::deliver(std::string_view token, Verdict v, uint64_t rank) {
  if (v == Verdict::kUnmatched) visitor_.unmatched = true;
  if (v != Verdict::kAccept) return true;
  return visitor_.accept(Word{token, rank, rawOffset_, piece_++});
}

}  // namespace kc
