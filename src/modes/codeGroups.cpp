/*
 * Turns the lesson's character slice into code-group practice text. makeGroups draws each group
 * with a GroupDrawer, may plant confused-pair partners and one must character into it, wraps it in
 * optional prefix and suffix strings, repeats it and may follow it with delimiters.
 * confusedPairsOf filters the fixed pair table down to pairs fully present in the lesson list, and
 * favorLastExtended weights a list towards its last two characters.
 */
#include "modes/codeGroups.h"
#include "core/refusal.h"

#include <algorithm>
#include <utility>

#include "shaping/delimiters.h"
#include "shaping/groupDrawer.h"
#include "shaping/prefixSuffix.h"
#include "util/utf8.h"

namespace kc {

namespace {

// Fixed table of pairs; confusedPairsOf keeps the pairs whose both characters occur in cgList,
// mapped in both directions.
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
    // The loop ends only when a position other than p exists, so it needs two or more positions;
    // makeGroups calls this only with three or more.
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

// For example "ABC" becomes "ABCBBBCCCCCC"; a list of fewer than two characters is returned
// unchanged.
std::string favorLastExtended(const std::string& cgList) {
  std::u32string list = decodeUtf8(cgList);
  if (list.size() < 2) return cgList;
  const char32_t last = list.back();
  const char32_t lastButOne = list[list.size() - 2];
  list.append(3, lastButOne);
  list.append(6, last);
  return encodeUtf8(list);
}

std::string makeGroups(const Settings& s, const Lists& lists, Random& random,
                       Console& /*console*/) {
  Rng& rng = random.rng;
  const std::u32string must = decodeUtf8(lists.must);
  GroupDrawer drawer(s, lists, buildCharSlice(s, lists, random.walk), false);
  std::string text;
  for (int64_t g = 0; g < s.num; ++g) {
    Group group = drawer.draw(rng);
    const auto n = static_cast<int64_t>(group.drawn.size());
    if (s.cc && n >= 3) applyConfusedPairs(lists, random, group.drawn);
    // Overwrites one random position with a random must character after the pair step, so it may
    // replace a planted partner.
    if (!must.empty() && n >= 1) {
      const auto q = static_cast<size_t>(rng.rand(n));
      const auto m = static_cast<size_t>(rng.rand(static_cast<int64_t>(must.size())));
      group.drawn[q] = must[m];
    }
    std::string item;
    std::string suffix;
    if (s.headCopy == 0) {
      int64_t d = 3;
      // d selects the affixes: 1 prefix, 2 suffix, 3 both, 0 neither; without random both are used
      // wherever their minimum length is set.
      if (s.random && (s.preLenMin > 0 || s.sufLenMin > 0)) d = rng.rand(4);
      if (s.preLenMin > 0 && (d == 1 || d == 3)) item = ixStr(s, lists, rng, Affix::kPrefix);
      if (s.sufLenMin > 0 && (d == 2 || d == 3)) suffix = ixStr(s, lists, rng, Affix::kSuffix);
    }
    std::string body = drawer.text(group);
    // The suffix takes the place of the body's final character, and a space is appended after it.
    if (!suffix.empty()) {
      body.pop_back();
      body += suffix;
      body.push_back(' ');
    }
    item += body;
    // A repeatCount of zero or less leaves the group out of the text.
    for (int64_t r = 0; r < lists.repeatCount; ++r) text += item;
    if (!s.delimiter.empty() && (s.delimMin > 0 || s.headCopy == 2) &&
        (!s.random || rng.flipFlop())) {
      appendDelimitersCounted(s, rng, lists.delimiterList, text);
      text.push_back(' ');
    }
  }
  return text;
}

}  // namespace kc
