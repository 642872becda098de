// The judgement of raw tokens (text between ASCII white space) for the
// token scan: most are upper-cased and class-tested by table lookups alone,
// the rest go through the normaliser behind small fixed caches, and each
// accepted token goes to the visitor with its place in the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "wordfile/normalizer.h"
#include "wordfile/patterns.h"
#include "wordfile/word.h"

namespace kc {

// A raw token up to this size is normalised whole; a longer one is
// streamed through the normaliser without being held.
inline constexpr size_t kMaxWholeToken = 4096;

// ASCII white space: raw tokens are cut here. Other white space is found
// by the normalizer inside a raw token.
struct AsciiSpace {
  bool table[256] = {};
  constexpr AsciiSpace() {
    for (char c : {' ', '\t', '\n', '\v', '\f', '\r'}) table[static_cast<unsigned char>(c)] = true;
  }
};
inline constexpr AsciiSpace kAsciiSpace;

inline bool isRawSpace(char c) { return kAsciiSpace.table[static_cast<unsigned char>(c)]; }

// Judges raw tokens and hands the accepted tokens to the visitor. The raw
// bytes must lie in a buffer that can be read a little past their end.
class RawTokenScanner {
 public:
  RawTokenScanner(const TokenMatcher& matcher, uint64_t rankSeed, TokenVisitor& visitor);

  // A raw token that ends where it stands, at the given file offset: judged
  // whole, or streamed in one piece when longer than kMaxWholeToken. False
  // when the visitor asked to stop.
  bool completeToken(uint64_t offset, std::string_view raw) {
    startRawToken(offset);
    return raw.size() <= kMaxWholeToken ? rawToken(raw) : longTokenPiece(raw, true);
  }

  // The file offset of the raw token that follows; its tokens are counted
  // from 0.
  void startRawToken(uint64_t offset) {
    rawOffset_ = offset;
    piece_ = 0;
  }

  // A raw token too long to take whole, in pieces; `last` ends it.
  bool longTokenPiece(std::string_view piece, bool last);

 private:
  // A whole raw token of at most kMaxWholeToken bytes. False when the
  // visitor asked to stop.
  bool rawToken(std::string_view raw);
  bool judgeRawToken(std::string_view raw);
  bool latinToken(std::string_view raw, bool& go);
  bool markedToken(std::string_view raw);
  bool handOn(std::string_view token, Verdict v);
  bool handOnPlain(std::string_view token, Verdict v);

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
  static SeenKey seenKey(std::string_view raw);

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
  bool slowToken(std::string_view raw);
  bool normalise(std::string_view raw, SlowEntry* into);
  bool deliver(std::string_view token, Verdict v, uint64_t rank);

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

}  // namespace kc
