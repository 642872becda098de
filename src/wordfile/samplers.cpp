#include "wordfile/samplers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kc {

bool FirstTokens::accept(const Word& word) {
  ++count;
  if (limit_ == 0 || head.size() < limit_) head.emplace_back(word.text);
  return countAll_ || limit_ == 0 || head.size() < limit_;
}

bool TokenSample::accept(const Word& word) {
  if (k_ == 0) return true;
  const uint64_t key = fmix(seed_ ^ (word.offset * 0x9E3779B97F4A7C15ULL) ^
                            (uint64_t{word.piece} * 0xC2B2AE3D27D4EB4FULL));
  // Once the sample is full, nearly every token hashes above its last, and
  // its text is never copied.
  if (heap_.size() == k_ && key > heap_.top().key) return true;
  offer(Kept{key, word.offset, word.piece, std::string(word.text)});
  return true;
}

void TokenSample::offer(Kept kept) {
  if (heap_.size() == k_ && !(kept < heap_.top())) return;
  heap_.push(std::move(kept));
  if (heap_.size() > k_) heap_.pop();
}

std::unique_ptr<TokenVisitor> TokenSample::twin() const {
  return std::make_unique<TokenSample>(k_, seed_);
}

void TokenSample::absorb(TokenVisitor& twin) {
  auto& other = static_cast<TokenSample&>(twin);
  unmatched = unmatched || other.unmatched;
  while (!other.heap_.empty()) {
    offer(other.heap_.top());
    other.heap_.pop();
  }
}

std::vector<std::string> TokenSample::items() const {
  auto heap = heap_;
  std::vector<Kept> kept;
  kept.reserve(heap.size());
  while (!heap.empty()) {
    kept.push_back(heap.top());
    heap.pop();
  }
  std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
    return a.offset != b.offset ? a.offset < b.offset : a.piece < b.piece;
  });
  std::vector<std::string> out;
  out.reserve(kept.size());
  for (Kept& k : kept) out.push_back(std::move(k.text));
  return out;
}

namespace {

// The first 8 bytes of a text (fewer when it is shorter) as a
// little-endian number, by fixed-size loads that stay inside the text.
inline uint64_t headOf(std::string_view t) {
  const char* p = t.data();
  const size_t n = t.size();
  uint64_t v = 0;
  if (n >= 8) {
    std::memcpy(&v, p, 8);
  } else if (n >= 4) {
    uint32_t lo = 0;
    uint32_t hi = 0;
    std::memcpy(&lo, p, 4);
    std::memcpy(&hi, p + n - 4, 4);
    v = lo | (static_cast<uint64_t>(hi) << (8 * (n - 4)));
  } else if (n > 0) {
    const auto byte = [p](size_t i) {
      return static_cast<uint64_t>(static_cast<unsigned char>(p[i]));
    };
    v = byte(0) | byte(n / 2) << (8 * (n / 2)) | byte(n - 1) << (8 * (n - 1));
  }
  return v;
}

}  // namespace

bool DistinctSample::accept(const Word& word) {
  if (k_ == 0) return true;
  // Most tokens rank above every kept word once the sample is full, and
  // are turned away without a lookup.
  if (heap_.size() == k_ && word.rank >= barRank_) {
    if (word.rank > barRank_) return true;
    // A rank shared with the last kept word: the text decides, as in the
    // heap's order.
    const std::string& last = kept_[static_cast<size_t>(heap_.top())].text;
    if (word.text >= last) return true;
  }
  return isKept(word) || insert(word);
}

std::unique_ptr<TokenVisitor> DistinctSample::twin() const {
  return std::make_unique<DistinctSample>(k_);
}

void DistinctSample::absorb(TokenVisitor& twin) {
  auto& other = static_cast<DistinctSample&>(twin);
  unmatched = unmatched || other.unmatched;
  for (const auto& [text, slot] : other.slotOf_)
    accept(Word{text, other.kept_[static_cast<size_t>(slot)].rank});
}

bool DistinctSample::isKept(const Word& word) const {
  if (byRank_.empty()) return false;
  // Rank, length and first 8 bytes decide for most words; only a longer
  // one is compared further, in place.
  const uint64_t head = headOf(word.text);
  const size_t size = word.text.size();
  const size_t mask = byRank_.size() - 1;
  for (size_t i = word.rank & mask; byRank_[i].slot >= 0; i = (i + 1) & mask) {
    const RankEntry& e = byRank_[i];
    if (e.rank != word.rank || e.head != head || e.size != size) continue;
    if (size <= 8) return true;
    const std::string& kept = kept_[static_cast<size_t>(e.slot)].text;
    if (std::memcmp(kept.data() + 8, word.text.data() + 8, size - 8) == 0) return true;
  }
  return false;
}

bool DistinctSample::insert(const Word& word) {
  std::string text(word.text);
  int32_t slot = 0;
  if (freeSlots_.empty()) {
    slot = static_cast<int32_t>(kept_.size());
    kept_.emplace_back();
  } else {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  }
  slotOf_[text] = slot;
  kept_[static_cast<size_t>(slot)] = Kept{std::move(text), word.rank};
  heap_.push(slot);
  if ((heap_.size() + 1) * 2 > byRank_.size()) {
    // At most half full, so that probes stay short and always end.
    std::vector<RankEntry> old(std::max<size_t>(16, byRank_.size() * 2));
    old.swap(byRank_);
    for (const RankEntry& e : old)
      if (e.slot >= 0) indexRank(e);
  }
  indexRank(RankEntry{word.rank, headOf(word.text), static_cast<uint32_t>(word.text.size()), slot});
  if (heap_.size() > k_) {
    const int32_t out = heap_.top();
    heap_.pop();
    Kept& gone = kept_[static_cast<size_t>(out)];
    slotOf_.erase(gone.text);
    unindexRank(gone.rank, out);
    gone = Kept{};
    freeSlots_.push_back(out);
  }
  if (heap_.size() == k_) barRank_ = kept_[static_cast<size_t>(heap_.top())].rank;
  return true;
}

void DistinctSample::indexRank(const RankEntry& entry) {
  const size_t mask = byRank_.size() - 1;
  size_t i = entry.rank & mask;
  while (byRank_[i].slot >= 0) i = (i + 1) & mask;
  byRank_[i] = entry;
}

void DistinctSample::unindexRank(uint64_t rank, int32_t slot) {
  const size_t mask = byRank_.size() - 1;
  size_t i = rank & mask;
  while (!(byRank_[i].rank == rank && byRank_[i].slot == slot)) i = (i + 1) & mask;
  // Backward shift: later entries of the run move up where their probe
  // would find them.
  for (size_t j = (i + 1) & mask; byRank_[j].slot >= 0; j = (j + 1) & mask) {
    const size_t home = byRank_[j].rank & mask;
    if (((j - home) & mask) >= ((j - i) & mask)) {
      byRank_[i] = byRank_[j];
      i = j;
    }
  }
  byRank_[i] = RankEntry{};
}

std::vector<std::string> DistinctSample::words() const {
  std::vector<const Kept*> order;
  order.reserve(slotOf_.size());
  for (const auto& [text, slot] : slotOf_) order.push_back(&kept_[static_cast<size_t>(slot)]);
  std::sort(order.begin(), order.end(), [](const Kept* a, const Kept* b) {
    return a->rank != b->rank ? a->rank < b->rank : a->text < b->text;
  });
  std::vector<std::string> out;
  out.reserve(order.size());
  for (const Kept* kept : order) out.push_back(kept->text);
  return out;
}

}  // namespace kc
