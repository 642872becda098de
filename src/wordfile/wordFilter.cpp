#include "wordfile/wordFilter.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>

#include "prosigns/prosign.h"
#include "util/utf8.h"

namespace kc {

namespace {

// The longest clean-up key ("u-turn"): a key decision needs this many
// characters in view.
constexpr size_t kLongestKey = 6;

// A raw token up to this size is judged whole and cached; a longer one is
// streamed through the normalizer without being held.
constexpr size_t kMaxCachedToken = 4096;

constexpr uint64_t kCacheSeed = 0x6a09e667f3bcc909ULL;

uint64_t fmix(uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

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
#ifdef __SSE2__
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

void appendEscaped(std::string& out, char32_t c) {
  const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_';
  if (c < 0x80 && !word) out.push_back('\\');
  appendUtf8(out, c);
}

std::string characterClass(std::u32string_view list, int64_t min, int64_t max) {
  std::string out = "[";
  for (char32_t c : list) appendEscaped(out, c);
  out += "]{" + std::to_string(min) + "," + std::to_string(max) + "}";
  return out;
}

constexpr std::string_view kProsignShape = "^<[A-Za-z]{2}>$|^\\^[A-Za-z]{2}$";

// Distinct accepted tokens; ids are positions and stay valid until clear().
class WordTable {
 public:
  Word& at(uint32_t id) { return words_[id]; }
  const uint32_t* find(std::string_view text) const {
    const auto it = index_.find(text);
    return it == index_.end() ? nullptr : &it->second;
  }
  uint32_t add(std::string_view text, uint64_t seed, TokenVisitor& visitor) {
    const auto id = static_cast<uint32_t>(words_.size());
    Word& w = words_.emplace_back();
    w.text.assign(text);
    w.rank = hashBytes(text, seed);
    index_.emplace(w.text, id);
    bytes_ += text.size() + 128;  // the word, its index node and bucket
    visitor.wordAdded(w);
    return id;
  }
  size_t bytes() const { return bytes_; }
  void clear() {
    std::unordered_map<std::string_view, uint32_t>().swap(index_);
    std::deque<Word>().swap(words_);
    bytes_ = 0;
  }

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

uint64_t load8(const char* p) {
  uint64_t v = 0;
  std::memcpy(&v, p, 8);
  return v;
}

// `padded`: at least 16 readable bytes from text.data(), so the two words
// are loaded whole and masked instead of copied byte by byte.
inline __attribute__((always_inline)) RawKey makeKey(std::string_view text, bool padded) {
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

  // False when the token has too many parts to be worth caching.
  const Slot* insert(const RawKey& key, const std::vector<Word*>& ids, bool unmatched) {
    if (ids.size() > UINT16_MAX) return nullptr;
    if ((used_ + 1) * 2 > slots_.size()) grow();
    Slot s;
    s.k0 = key.k0;
    s.k1 = key.k1;
    s.length = static_cast<uint32_t>(key.text.size());
    if (key.text.size() > 16) {
      s.keyOffset = static_cast<uint32_t>(keys_.size());
      keys_.append(key.text);
    }
    s.idsOffset = static_cast<uint32_t>(ids_.size());
    s.idsCount = static_cast<uint16_t>(ids.size());
    s.unmatched = unmatched ? 1 : 0;
    s.used = 1;
    ids_.insert(ids_.end(), ids.begin(), ids.end());
    ++used_;
    return &place(s, key.hash);
  }

  Word* const* ids(const Slot& s) const { return ids_.data() + s.idsOffset; }

  size_t bytes() const {
    return keys_.size() + slots_.size() * sizeof(Slot) + ids_.size() * sizeof(Word*);
  }

  // Gives the memory back, not just the entries: a cleared cache must not
  // keep the size it had outgrown.
  void clear() {
    std::vector<Slot>(size_t{1} << 10).swap(slots_);
    std::vector<uint64_t>(slots_.size()).swap(hashes_);
    mask_ = slots_.size() - 1;
    used_ = 0;
    std::string().swap(keys_);
    std::vector<Word*>().swap(ids_);
  }

 private:
  Slot& place(const Slot& s, uint64_t hash) {
    size_t i = hash & mask_;
    while (slots_[i].used != 0) i = (i + 1) & mask_;
    slots_[i] = s;
    hashes_[i] = hash;
    return slots_[i];
  }

  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    std::vector<uint64_t> oldHashes(old.size());
    old.swap(slots_);
    oldHashes.swap(hashes_);
    mask_ = slots_.size() - 1;
    for (size_t i = 0; i < old.size(); ++i)
      if (old[i].used != 0) place(old[i], oldHashes[i]);
  }

  std::vector<Slot> slots_;
  std::vector<uint64_t> hashes_;  // kept apart: only growing needs them
  size_t mask_ = 0;
  size_t used_ = 0;
  std::string keys_;
  std::vector<Word*> ids_;  // words live in the word table, cleared together
};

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

const std::vector<Replacer::Pair>& cleanupTable() {
  static const std::vector<Replacer::Pair> table = {
      {"x-ray", "xray"}, {"u-turn", "uturn"}, {"n't'", " not"}, {"i'll", "i will"},
      {"i'd", "i would"}, {"i'm", "i am"},    {"y've", "y have"}, {"u've", "u have"},
      {"i've", "i have"}, {"'s", " is"},      {"'d", " would"},   {"'re", " are"},
      {"!", ""},          {"#", ""},          {"$", ""},          {"%", ""},
      {"&", ""},          {"*", ""},          {"(", ""},          {")", ""},
      {"-", " "},         {"_", " "},         {"{", ""},          {"}", ""},
      {"`", ""},          {"'", ""},          {":", ""},          {";", ""},
      {"\"", ""},         {"|", ""},
  };
  return table;
}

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

namespace {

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

std::string wordPattern(std::u32string& list, int64_t min, int64_t max) {
  const bool question = list.find(U'?') != std::u32string::npos;
  std::erase(list, U'?');
  std::string pattern;
  // An empty class would match nothing anyway; RE2 refuses to build one.
  if (!list.empty()) {
    pattern.push_back('^');
    pattern += characterClass(list, min, max);
    if (question) pattern += "\\?{0,1}";
    pattern += "$|";
  }
  pattern += kProsignShape;
  return pattern;
}

std::string textPattern(std::u32string list, int64_t min, int64_t max) {
  list += U"^<>";
  std::string pattern(1, '^');
  pattern += characterClass(list, min, max);
  pattern += "$";
  return pattern;
}

TokenMatcher::TokenMatcher(const std::string& pattern)
    : re_(std::make_unique<RE2>(pattern, RE2::Quiet)),
      shape_(std::make_unique<RE2>(std::string(kProsignShape), RE2::Quiet)) {}

Verdict TokenMatcher::classify(std::string_view token, bool tooLong) const {
  if (tooLong || !RE2::FullMatch(token, *re_)) return Verdict::kUnmatched;
  const size_t n = countChars(token);
  if ((n == 3 || n == 4) && RE2::FullMatch(token, *shape_) && !ckProsign(token))
    return Verdict::kDrop;
  return Verdict::kAccept;
}

uint64_t hashBytes(std::string_view bytes, uint64_t seed) {
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15ULL;
  const char* p = bytes.data();
  size_t n = bytes.size();
  uint64_t h = seed ^ (n * kMul);
  while (n >= 8) {
    uint64_t v = 0;
    std::memcpy(&v, p, 8);
    h = (h ^ v) * kMul;
    h ^= h >> 29;
    p += 8;
    n -= 8;
  }
  if (n > 0) {
    uint64_t v = 0;
    std::memcpy(&v, p, n);
    h = (h ^ v) * kMul;
    h ^= h >> 29;
  }
  return fmix(h);
}

bool FirstTokens::accept(Word& word) {
  ++count;
  if (limit_ == 0 || head.size() < limit_) head.push_back(word.text);
  return countAll_ || limit_ == 0 || head.size() < limit_;
}

double TokenSample::uniform() {
  constexpr int64_t kSteps = int64_t{1} << 53;
  // Open interval: the logarithms below need a value above 0 and below 1.
  return (static_cast<double>(shuffler_.rand(kSteps)) + 1.0) / (static_cast<double>(kSteps) + 1.0);
}

void TokenSample::planNext() {
  const double skip = std::floor(std::log(uniform()) / std::log1p(-w_));
  next_ = seen_ + 1 + (skip < 9e18 ? static_cast<uint64_t>(skip) : uint64_t{9000000000000000000u});
}

bool TokenSample::accept(Word& word) {
  ++seen_;
  if (k_ == 0) return true;
  if (items.size() < k_) {
    items.push_back(word.text);
    if (items.size() == k_) {
      w_ = std::exp(std::log(uniform()) / static_cast<double>(k_));
      planNext();
    }
    return true;
  }
  if (seen_ == next_) {
    items[static_cast<size_t>(shuffler_.rand(static_cast<int64_t>(k_)))] = word.text;
    w_ *= std::exp(std::log(uniform()) / static_cast<double>(k_));
    planNext();
  }
  return true;
}

bool DistinctSample::accept(Word& word) {
  if (word.mark >= 0 || k_ == 0) return true;
  if (heap_.size() == k_ && word.rank >= heap_.top().first) return true;
  int32_t slot = 0;
  if (freeSlots_.empty()) {
    slot = static_cast<int32_t>(kept_.size());
    kept_.emplace_back();
  } else {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  }
  kept_[static_cast<size_t>(slot)] = Kept{word.text, word.rank, &word};
  word.mark = slot;
  slotOf_[word.text] = slot;
  heap_.emplace(word.rank, slot);
  if (heap_.size() > k_) {
    const int32_t out = heap_.top().second;
    heap_.pop();
    Kept& gone = kept_[static_cast<size_t>(out)];
    if (gone.word != nullptr) gone.word->mark = -1;
    slotOf_.erase(gone.text);
    gone = Kept{};
    freeSlots_.push_back(out);
  }
  return true;
}

void DistinctSample::wordsDropped() {
  for (Kept& k : kept_) k.word = nullptr;
}

void DistinctSample::wordAdded(Word& word) {
  const auto it = slotOf_.find(word.text);
  if (it == slotOf_.end()) return;
  word.mark = it->second;
  kept_[static_cast<size_t>(it->second)].word = &word;
}

std::vector<std::string> DistinctSample::words() const {
  std::vector<std::string> out;
  for (const auto& [text, slot] : slotOf_) out.push_back(text);
  return out;
}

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
        const int bit = __builtin_ctzll(changes);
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
