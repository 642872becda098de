#include "modes/codeGroups.h"

#include <algorithm>
#include <utility>

#include "shaping/delimiters.h"
#include "shaping/prefixSuffix.h"
#include "util/utf8.h"

namespace kc {

namespace {

constexpr std::pair<char32_t, char32_t> kConfusedPairs[] = {
    {'Q', 'Y'}, {'F', 'L'}, {'W', 'G'}, {'R', 'K'}, {'U', 'D'}, {'P', 'X'},
    {'A', 'N'}, {'V', 'B'}, {',', '?'}, {'S', 'O'}, {'M', 'I'},
};

// Confused pairs: each partner found in the group is planted at another
// drawn position, so the learner hears both characters of the pair.
void applyConfusedPairs(const Lists& lists, Random& random, std::u32string& drawn) {
  const auto n = static_cast<int64_t>(drawn.size());
  for (const auto* entry : randomOrder(lists.confusedPairs, random.walk)) {
    const auto found = drawn.find(entry->first);
    if (found == std::u32string::npos) continue;
    const auto p = static_cast<int64_t>(found);
    int64_t q = random.rng.rand(n);
    while (q == p) q = random.rng.rand(n);
    drawn[static_cast<size_t>(q)] = entry->second;
  }
}

}  // namespace

std::unordered_map<char32_t, char32_t> confusedPairsOf(const std::string& cgList) {
  const std::u32string list = decodeUtf8(cgList);
  std::unordered_map<char32_t, char32_t> pairs;
  for (const auto& [a, b] : kConfusedPairs) {
    if (list.find(a) != std::u32string::npos && list.find(b) != std::u32string::npos) {
      pairs[a] = b;
      pairs[b] = a;
    }
  }
  return pairs;
}

void favorLastExtend(Settings& s) {
  std::u32string list = decodeUtf8(s.cgList);
  if (list.size() < 2) return;
  const char32_t last = list.back();
  const char32_t lastButOne = list[list.size() - 2];
  list.append(3, lastButOne);
  list.append(6, last);
  s.cgList = encodeUtf8(list);
}

Pool buildCharSlice(const Settings& s, const Lists& lists, Rng& walk, Console& console) {
  int64_t n = 0;
  if (s.mixedMode == 0) {
    n = s.num * s.cgLenMax;
  } else {
    int64_t b = s.num / s.mixedMode;
    if (b <= 0) b = 1;
    n = s.cgLenMax * b;
  }
  Pool base(s.cgChars.begin(), s.cgChars.end());
  for (const auto* entry : randomOrder(lists.prosignCodeOf, walk)) base.push_back(entry->second);
  if (base.empty()) fail(console, kExitEmptyPool, "code error codeGroups\n");
  const auto size = static_cast<int64_t>(base.size());
  if (n <= size) return base;
  Pool pool;
  pool.reserve(static_cast<size_t>(n));
  for (int64_t i = 0; i < n / size; ++i) pool.insert(pool.end(), base.begin(), base.end());
  pool.insert(pool.end(), base.begin(), base.begin() + (n % size));
  return pool;
}

char32_t getRandomChar(Rng& rng, Pool& pool) {
  const auto i = static_cast<size_t>(rng.rand(static_cast<int64_t>(pool.size())));
  const char32_t c = pool[i];
  pool[i] = pool.back();
  pool.pop_back();
  return c;
}

Group GroupDrawer::draw(Rng& rng) {
  const Settings& s = s_;
  int64_t length = 0;
  if (s.headCopy == 0 && s.cgLenMin != s.cgLenMax) {
    length = s.cgLenMin + rng.rand(s.cgLenMax - s.cgLenMin + 1);
  } else {
    length = s.cgLenMin + headCopyCount_;
  }
  const auto available = static_cast<int64_t>(pool_.size());
  if (available < length) length = available - 1;
  // Each draw takes the entry at a random place of the live part and moves
  // the live part's last entry there. A pool that keeps its length keeps
  // those moves: the entries past the live part stay as they are, so what
  // was moved now stands twice, and later groups draw from that mix.
  size_t live = pool_.size();
  Group group;
  for (int64_t i = 0; i < length; ++i) {
    const auto at = static_cast<size_t>(rng.rand(static_cast<int64_t>(live)));
    group.drawn.push_back(pool_[at]);
    pool_[at] = pool_[--live];
  }
  if (!keepLength_) pool_.resize(live);
  if (s.headCopy == 1) {
    if (headCopyCount_ + s.cgLenMin < s.cgLenMax) {
      ++headCopyCount_;
    } else {
      headCopyCount_ = 0;
      if (s.delimMin > 0 && (!s.random || rng.flipFlop())) {
        group.tail.push_back(' ');
        appendDelimitersFresh(s, rng, lists_.delimiterList, group.tail);
      }
    }
  }
  return group;
}

std::string GroupDrawer::text(const Group& group) const {
  std::string text;
  for (char32_t c : group.drawn) {
    const auto it = lists_.prosignOfCode.find(c);
    if (it != lists_.prosignOfCode.end() && !it->second.empty()) {
      text += it->second;
    } else {
      appendUtf8(text, c);
    }
  }
  text += group.tail;
  text.push_back(' ');
  return text;
}

std::string makeGroups(const Settings& s, const Lists& lists, Random& random, Console& console) {
  Rng& rng = random.rng;
  const std::u32string must = decodeUtf8(s.must);
  GroupDrawer drawer(s, lists, buildCharSlice(s, lists, random.walk, console), false);
  std::string text;
  for (int64_t g = 0; g < s.num; ++g) {
    Group group = drawer.draw(rng);
    const auto n = static_cast<int64_t>(group.drawn.size());
    if (s.cc && n >= 3) applyConfusedPairs(lists, random, group.drawn);
    if (!must.empty() && n >= 1) {
      const auto q = static_cast<size_t>(rng.rand(n));
      const auto m = static_cast<size_t>(rng.rand(static_cast<int64_t>(must.size())));
      group.drawn[q] = must[m];
    }
    std::string item;
    std::string suffix;
    if (s.headCopy == 0) {
      int64_t d = 3;
      if (s.random && (s.preLenMin > 0 || s.sufLenMin > 0)) d = rng.rand(4);
      if (s.preLenMin > 0 && (d == 1 || d == 3)) item = ixStr(s, rng, Affix::kPrefix);
      if (s.sufLenMin > 0 && (d == 2 || d == 3)) suffix = ixStr(s, rng, Affix::kSuffix);
    }
    std::string body = drawer.text(group);
    if (!suffix.empty()) {
      body.pop_back();
      body += suffix;
      body.push_back(' ');
    }
    item += body;
    for (int64_t r = 0; r < s.repeatCount; ++r) text += item;
    if (!s.delimiter.empty() && (s.delimMin > 0 || s.headCopy == 2) &&
        (!s.random || rng.flipFlop())) {
      appendDelimitersCounted(s, rng, lists.delimiterList, text);
      text.push_back(' ');
    }
  }
  return text;
}

}  // namespace kc
