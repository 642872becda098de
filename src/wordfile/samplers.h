// What the practice modes keep of a word or text file: its first tokens, a
// uniform sample of its tokens, or a uniform sample of its distinct tokens,
// each in memory bounded by what is kept.
#pragma once

#include <cstdint>
#include <memory>
#include <queue>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "util/random.h"
#include "wordfile/word.h"

namespace kc {

// The first `limit` accepted tokens (all when limit is 0) and the number of
// all of them. Without countAll the reading stops once `limit` are in.
class FirstTokens : public TokenVisitor {
 public:
  FirstTokens(size_t limit, bool countAll) : limit_(limit), countAll_(countAll) {}
  bool accept(const Word& word) override;
  std::vector<std::string> head;
  int64_t count = 0;

 private:
  size_t limit_;
  bool countAll_;
};

// A uniform sample of k accepted tokens, duplicates counted as often as they
// occur: the k whose places in the file (Word::offset and piece) hash
// lowest under the seed. What is kept depends on the tokens met and not on
// the order they came in, so parts of a file can be sampled apart and
// joined.
class TokenSample : public TokenVisitor {
 public:
  TokenSample(size_t k, uint64_t seed) : k_(k), seed_(seed) {}
  bool accept(const Word& word) override;
  std::unique_ptr<TokenVisitor> twin() const override;
  void absorb(TokenVisitor& twin) override;
  // The kept tokens in file order: all of them while fewer than k were met.
  std::vector<std::string> items() const;

 private:
  struct Kept {
    uint64_t key = 0;
    uint64_t offset = 0;
    uint32_t piece = 0;
    std::string text;
    // The order of the sample: by key, then place.
    bool operator<(const Kept& other) const {
      if (key != other.key) return key < other.key;
      return offset != other.offset ? offset < other.offset : piece < other.piece;
    }
  };
  // Keeps a token when it comes before the last of a full sample.
  void offer(Kept kept);
  size_t k_;
  uint64_t seed_;
  std::priority_queue<Kept> heap_;  // the last of the sample on top
};

// A uniform sample of k distinct accepted tokens: the k first in the order
// of rank, then text. Only the kept words are held, however many distinct
// words the file has. What is kept depends on the words met and not on the
// order they came in, so parts of a file can be sampled apart and joined.
class DistinctSample : public TokenVisitor {
 public:
  explicit DistinctSample(size_t k) : k_(k), heap_(LaterFirst{&kept_}) {
    wantsRank = true;
    // A word turned away is turned away for good (the bar only falls), and
    // one kept is found kept.
    repeatsChangeNothing = true;
  }
  DistinctSample(const DistinctSample&) = delete;
  DistinctSample& operator=(const DistinctSample&) = delete;
  bool accept(const Word& word) override;
  std::unique_ptr<TokenVisitor> twin() const override;
  void absorb(TokenVisitor& twin) override;
  // The kept words in the order of rank, then text.
  std::vector<std::string> words() const;

 private:
  struct Kept {
    std::string text;
    uint64_t rank = 0;
  };
  // Heap order of kept slots: the last in the order of rank, then text, on
  // top.
  struct LaterFirst {
    const std::vector<Kept>* kept;
    bool operator()(int32_t a, int32_t b) const {
      const Kept& x = (*kept)[static_cast<size_t>(a)];
      const Kept& y = (*kept)[static_cast<size_t>(b)];
      return x.rank != y.rank ? x.rank < y.rank : x.text < y.text;
    }
  };
  size_t k_;
  std::vector<Kept> kept_;
  std::vector<int32_t> freeSlots_;
  std::priority_queue<int32_t, std::vector<int32_t>, LaterFirst> heap_;
  uint64_t barRank_ = 0;  // the rank on top of the heap once it holds k
  // The kept words by text; its order is the order of words().
  std::unordered_map<std::string, int32_t> slotOf_;
  // The kept words by rank (open addressing, linear probing; a rank may
  // stand more than once): a word met again is found without copying or
  // hashing its text.
  struct RankEntry {
    uint64_t rank = 0;
    uint64_t head = 0;  // the text's first 8 bytes, zero-padded
    uint32_t size = 0;  // the text's length
    int32_t slot = -1;  // -1: free
  };
  std::vector<RankEntry> byRank_;
  bool isKept(const Word& word) const;
  bool insert(const Word& word);
  void indexRank(const RankEntry& entry);
  void unindexRank(uint64_t rank, int32_t slot);
};

}  // namespace kc
