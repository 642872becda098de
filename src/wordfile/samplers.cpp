#include "wordfile/samplers.h"

#include <cmath>

namespace kc {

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

}  // namespace kc
