#include "modes/permutations.h"
#include "core/refusal.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "util/utf8.h"

namespace kc {

namespace {

// Attempts (insertions, repeated ones included) beyond which a pair run or
// a short triple run may print up to this many items.
constexpr int64_t kAttemptCap = 10000;

// Only the comparison with kAttemptCap matters, so the count is held at the
// cap instead of overflowing on a huge lesson file.
int64_t addAttempts(int64_t attempts, int64_t more) {
  return std::min(kAttemptCap, attempts + std::min(more, kAttemptCap));
}

int64_t cubeAttempts(int64_t n) {
  return n >= 22 ? kAttemptCap : n * n * n;  // 22³ is the first cube above the cap
}

// The combination sets, kept implicit. Every row meets the whole column
// list and the whole character list, so the pair set is "each collected
// row character followed by each distinct character" and the triple set is
// every triple of distinct characters. An item is a 64-bit index into the
// merged set: pairs first (row-major), then triples in base `distinct`.
// This keeps a million triples at no memory at all and makes a run cost
// only the items printed.
struct Combinations {
  std::u32string distinct;  // distinct characters of the extended list
  std::u32string pairRows;  // distinct row characters whose pairs were collected
  bool withPairs = false;
  bool withTriples = false;

  uint64_t d() const { return distinct.size(); }
  uint64_t pairCount() const { return withPairs ? pairRows.size() * d() : 0; }
  uint64_t tripleCount() const { return withTriples ? d() * d() * d() : 0; }
  uint64_t size() const { return pairCount() + tripleCount(); }

  std::u32string item(uint64_t index) const {
    const uint64_t n = d();
    if (index < pairCount()) return {pairRows[index / n], distinct[index % n]};
    const uint64_t t = index - pairCount();
    return {distinct[t / (n * n)], distinct[t / n % n], distinct[t % n]};
  }
};

// Appends the first `count` items of a uniformly random walk of the set,
// each followed by a space: a Fisher-Yates shuffle over the index space in
// which only the displaced positions are stored.
void appendWalk(const Lists& lists, Rng& walk, const Combinations& set, uint64_t count,
                std::string& text) {
  const uint64_t size = set.size();
  count = std::min(count, size);
  std::unordered_map<uint64_t, uint64_t> displaced;
  displaced.reserve(static_cast<size_t>(count));
  const auto at = [&displaced](uint64_t position) {
    const auto it = displaced.find(position);
    return it == displaced.end() ? position : it->second;
  };
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t j = i + static_cast<uint64_t>(walk.rand(static_cast<int64_t>(size - i)));
    const uint64_t chosen = at(j);
    displaced[j] = at(i);
    for (char32_t c : set.item(chosen)) {
      const auto prosign = lists.prosignOfCode.find(c);
      if (prosign != lists.prosignOfCode.end()) {
        text += prosign->second;
      } else {
        appendUtf8(text, c);
      }
    }
    text.push_back(' ');
  }
}

}  // namespace

std::string permute(const Settings& s, const Lists& lists, Random& random, Console& /*console*/) {
  std::u32string list = decodeUtf8(lists.cgList);
  // A single character, however many bytes it takes, makes no combination.
  if (list.size() < 2) refuse(kExitWrite, "\nError: input string too short, increase <lesson>.\n");
  for (const auto* entry : randomOrder(lists.prosignCodeOf, random.walk))
    list.push_back(entry->second);

  Combinations set;
  set.withPairs = s.permute != "t";
  set.withTriples = s.permute != "p";
  {
    std::unordered_set<char32_t> seen;
    for (char32_t c : list)
      if (seen.insert(c).second) set.distinct.push_back(c);
  }

  // Which rows come first decides which pairs are collected. The column
  // list is never shuffled: every row meets all of it, so its order never
  // shows.
  std::u32string rows = list;
  random.shuffler.reseedFromClock();
  random.shuffler.shuffle(rows.size(),
                          [&rows](size_t a, size_t b) { std::swap(rows[a], rows[b]); });

  const auto n = static_cast<int64_t>(list.size());
  int64_t attempts = 0;
  int64_t pairCap = s.num;
  if (set.withPairs) {
    std::unordered_set<char32_t> collected;
    for (char32_t r : rows) {
      if (collected.insert(r).second) set.pairRows.push_back(r);
      attempts = addAttempts(attempts, n);
      // Checked only between rows, so a row is never cut short.
      if (set.pairCount() >= static_cast<uint64_t>(s.num)) {
        pairCap = s.num;
        break;
      }
      if (attempts >= kAttemptCap) {
        pairCap = kAttemptCap;
        break;
      }
    }
  }

  // Number the collected pairs by their content alone, so the walk does not
  // depend on the order in which the rows came.
  std::sort(set.pairRows.begin(), set.pairRows.end(),
            [&set](char32_t a, char32_t b) { return set.distinct.find(a) < set.distinct.find(b); });

  std::string text;
  if (!set.withTriples) {
    appendWalk(lists, random.walk, set, static_cast<uint64_t>(pairCap), text);
    return text;
  }
  attempts = addAttempts(attempts, cubeAttempts(n));
  int64_t limit = pairCap;
  if (set.tripleCount() >= static_cast<uint64_t>(s.num)) {
    limit = s.num;
  } else if (attempts >= kAttemptCap) {
    limit = kAttemptCap;
  }
  appendWalk(lists, random.walk, set, static_cast<uint64_t>(limit), text);
  return text;
}

}  // namespace kc
