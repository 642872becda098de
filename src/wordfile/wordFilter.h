// Turning a word or text file into practice tokens, fast and in bounded
// memory: the file is streamed, each white-space token is lower-cased,
// cleaned of contractions and punctuation, upper-cased and split again, and
// each result is judged against the character list. Judgements are cached
// per distinct raw token, so a large file costs little more than splitting
// it; the caches are dropped and rebuilt when they outgrow their budget, so
// memory does not grow with the file.
#pragma once

#include <re2/re2.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <istream>
#include <memory>
#include <queue>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "util/random.h"
#include "util/replacer.h"

namespace kc {

// The clean-up pairs applied to lower-cased text: contractions spelled out,
// most punctuation removed, "-" and "_" turned into a space.
const std::vector<Replacer::Pair>& cleanupTable();

// A token longer than this (in characters) can match no character list, so
// it is not kept in full however long it is.
inline constexpr size_t kMaxTokenChars = 64;

// Streams raw bytes through lower-casing (invalid UTF-8 becomes U+FFFD),
// the clean-up table, upper-casing and the split at white space, emitting
// each finished token. The result equals doing each stage on the whole text
// at once, however the bytes are cut into pieces.
class TokenNormalizer {
 public:
  // Receives a token (at most kMaxTokenChars characters) and whether the
  // token really was longer.
  using Emit = std::function<void(std::string_view token, bool tooLong)>;

  explicit TokenNormalizer(Emit emit) : emit_(std::move(emit)) {}
  void feed(std::string_view bytes);
  // Ends the text: flushes what is pending and the last token.
  void finish();

 private:
  void decodePending(bool atEnd);
  void cleanStep();
  void tokenChar(char32_t c);
  void endToken();

  Emit emit_;
  std::string pending_;      // raw bytes not yet decoded
  std::u32string window_;    // lower-cased characters awaiting the clean-up
  std::string token_;        // the token being built, upper-cased UTF-8
  size_t tokenChars_ = 0;
  bool tooLong_ = false;
};

// The word file pattern: the list as a character class repeated min to max
// times, with an optional trailing "?" when the list holds one (every "?" is
// removed from the list), or a supported-looking prosign shape. The list's
// characters are escaped, so each stands for itself.
std::string wordPattern(std::u32string& list, int64_t min, int64_t max);
// The text file pattern: the list plus "^", "<" and ">" as a class
// repeated min to max times.
std::string textPattern(std::u32string list, int64_t min, int64_t max);

enum class Verdict { kAccept, kUnmatched, kDrop };

// Judges one token: not matching the pattern is kUnmatched; a three- or
// four-character prosign shape that is no supported prosign is kDrop.
class TokenMatcher {
 public:
  explicit TokenMatcher(const std::string& pattern);
  bool ok() const { return re_->ok(); }
  Verdict classify(std::string_view token, bool tooLong) const;

 private:
  std::unique_ptr<RE2> re_;
  std::unique_ptr<RE2> shape_;
};

// Fast seeded hash of bytes; also orders words for random selection.
uint64_t hashBytes(std::string_view bytes, uint64_t seed);

// An accepted token, kept once per distinct text while it fits the budget.
struct Word {
  std::string text;
  uint64_t rank = 0;  // seeded hash: a random order over distinct words
  int32_t mark = -1;  // free for the visitor
};

// Receives the accepted tokens in file order.
class TokenVisitor {
 public:
  virtual ~TokenVisitor() = default;
  // An accepted token; returning false stops the reading.
  virtual bool accept(Word& word) = 0;
  // Every Word met so far is gone (the word table outgrew its budget).
  virtual void wordsDropped() {}
  // A Word entered the table (for the first time, or again after a drop).
  virtual void wordAdded(Word& /*word*/) {}
  bool unmatched = false;  // some token did not match the pattern
};

struct ScanLimits {
  size_t chunkBytes = size_t{1} << 20;
  // Raw-token cache and word table together; growing the cache briefly
  // needs half as much again.
  size_t cacheBytes = size_t{16} << 20;
};

// The first `limit` accepted tokens (all when limit is 0) and the number of
// all of them. Without countAll the reading stops once `limit` are in.
class FirstTokens : public TokenVisitor {
 public:
  FirstTokens(size_t limit, bool countAll) : limit_(limit), countAll_(countAll) {}
  bool accept(Word& word) override;
  std::vector<std::string> head;
  int64_t count = 0;

 private:
  size_t limit_;
  bool countAll_;
};

// A uniform sample of k accepted tokens, duplicates counted as often as they
// occur (reservoir sampling with geometric skips). While fewer than k tokens
// were met, it holds all of them in file order.
class TokenSample : public TokenVisitor {
 public:
  TokenSample(size_t k, Shuffler& shuffler) : k_(k), shuffler_(shuffler) {}
  bool accept(Word& word) override;
  std::vector<std::string> items;

 private:
  double uniform();
  void planNext();
  size_t k_;
  Shuffler& shuffler_;
  uint64_t seen_ = 0;
  uint64_t next_ = 0;
  double w_ = 1;
};

// A uniform sample of k distinct accepted tokens: the k of lowest rank.
// Only the kept words are held, however many distinct words the file has.
class DistinctSample : public TokenVisitor {
 public:
  explicit DistinctSample(size_t k) : k_(k) {}
  bool accept(Word& word) override;
  void wordsDropped() override;
  void wordAdded(Word& word) override;
  std::vector<std::string> words() const;

 private:
  struct Kept {
    std::string text;
    uint64_t rank = 0;
    Word* word = nullptr;  // the table entry carrying its slot as mark
  };
  size_t k_;
  std::vector<Kept> kept_;
  std::vector<int32_t> freeSlots_;
  std::priority_queue<std::pair<uint64_t, int32_t>> heap_;  // highest rank on top
  std::unordered_map<std::string, int32_t> slotOf_;
};

// Reads the stream to its end (or until the visitor stops it) and hands
// every accepted token to the visitor. `rankSeed` seeds Word::rank.
void scanTokens(std::istream& in, const TokenMatcher& matcher, uint64_t rankSeed,
                TokenVisitor& visitor, const ScanLimits& limits = {});

}  // namespace kc
