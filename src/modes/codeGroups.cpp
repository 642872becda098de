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
void applyConfusedPairs(Run& run, std::u32string& drawn) {
  const auto n = static_cast<int64_t>(drawn.size());
  for (const auto* entry : randomOrder(run.confusedPairs, run.walk)) {
    const auto found = drawn.find(entry->first);
    if (found == std::u32string::npos) continue;
    const auto p = static_cast<int64_t>(found);
    int64_t q = run.rng.rand(n);
    while (q == p) q = run.rng.rand(n);
    drawn[static_cast<size_t>(q)] = entry->second;
  }
}

}  // namespace

void fillConfusedPairs(Run& run) {
  const std::u32string list = decodeUtf8(run.settings.cgList);
  for (const auto& [a, b] : kConfusedPairs) {
    if (list.find(a) != std::u32string::npos && list.find(b) != std::u32string::npos) {
      run.confusedPairs[a] = b;
      run.confusedPairs[b] = a;
    }
  }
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

Pool buildCharSlice(Run& run) {
  const Settings& s = run.settings;
  int64_t n = 0;
  if (s.mixedMode == 0) {
    n = s.num * s.cgLenMax;
  } else {
    int64_t b = s.num / s.mixedMode;
    if (b <= 0) b = 1;
    n = s.cgLenMax * b;
  }
  Pool base(s.cgChars.begin(), s.cgChars.end());
  for (const auto* entry : randomOrder(run.prosignCodeOf, run.walk)) base.push_back(entry->second);
  if (base.empty()) fail(run, kExitEmptyPool, "code error codeGroups\n");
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

Group makeSingleGroup(Run& run, Pool& pool) {
  const Settings& s = run.settings;
  int64_t length = 0;
  if (s.headCopy == 0 && s.cgLenMin != s.cgLenMax) {
    length = s.cgLenMin + run.rng.rand(s.cgLenMax - s.cgLenMin + 1);
  } else {
    length = s.cgLenMin + run.headCopyCount;
  }
  const auto available = static_cast<int64_t>(pool.size());
  if (available < length) length = available - 1;
  Group group;
  for (int64_t i = 0; i < length; ++i) group.drawn.push_back(getRandomChar(run.rng, pool));
  if (s.headCopy == 1) {
    if (run.headCopyCount + s.cgLenMin < s.cgLenMax) {
      ++run.headCopyCount;
    } else {
      run.headCopyCount = 0;
      if (s.delimMin > 0 && (!s.random || run.rng.flipFlop())) {
        group.tail.push_back(' ');
        appendDelimitersFresh(s, run.rng, run.delimiterList, group.tail);
      }
    }
  }
  return group;
}

std::string groupText(const Run& run, const Group& group) {
  std::string text;
  for (char32_t c : group.drawn) {
    const auto it = run.prosignOfCode.find(c);
    if (it != run.prosignOfCode.end() && !it->second.empty()) {
      text += it->second;
    } else {
      appendUtf8(text, c);
    }
  }
  text += group.tail;
  text.push_back(' ');
  return text;
}

std::string makeGroups(Run& run) {
  const Settings& s = run.settings;
  const std::u32string must = decodeUtf8(s.must);
  Pool pool = buildCharSlice(run);
  std::string text;
  for (int64_t g = 0; g < s.num; ++g) {
    Group group = makeSingleGroup(run, pool);
    const auto n = static_cast<int64_t>(group.drawn.size());
    if (s.cc && n >= 3) applyConfusedPairs(run, group.drawn);
    if (!must.empty() && n >= 1) {
      const auto q = static_cast<size_t>(run.rng.rand(n));
      const auto m = static_cast<size_t>(run.rng.rand(static_cast<int64_t>(must.size())));
      group.drawn[q] = must[m];
    }
    std::string item;
    std::string suffix;
    if (s.headCopy == 0) {
      int64_t d = 3;
      if (s.random && (s.preLenMin > 0 || s.sufLenMin > 0)) d = run.rng.rand(4);
      if (s.preLenMin > 0 && (d == 1 || d == 3)) item = ixStr(s, run.rng, Affix::kPrefix);
      if (s.sufLenMin > 0 && (d == 2 || d == 3)) suffix = ixStr(s, run.rng, Affix::kSuffix);
    }
    std::string body = groupText(run, group);
    if (!suffix.empty()) {
      body.pop_back();
      body += suffix;
      body.push_back(' ');
    }
    item += body;
    for (int64_t r = 0; r < s.repeatCount; ++r) text += item;
    if (!s.delimiter.empty() && (s.delimMin > 0 || s.headCopy == 2) &&
        (!s.random || run.rng.flipFlop())) {
      appendDelimitersCounted(s, run.rng, run.delimiterList, text);
      text.push_back(' ');
    }
  }
  return text;
}

}  // namespace kc
