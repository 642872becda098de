/*
 * Shapes each word of a practice list into its text. symbolsOf splits a word into prosigns and
 * UTF-8 characters, so must-character placement and scrambling never cut a prosign. prepWord then
 * adds the prefix and suffix, a scrambled lead copy, the repeats, a mixed-in code group and the
 * delimiters, in that order. shapeWords owns the GroupDrawer for mixed mode and keeps it across
 * words, so groups draw from one shared pool; it routes headCopy 2 to headcopy2.
 */
#include "shaping/wordShaping.h"

#include <algorithm>
#include <vector>

#include "prosigns/prosign.h"
#include "shaping/delimiters.h"
#include "shaping/headcopy.h"
#include "shaping/prefixSuffix.h"
#include "util/utf8.h"

namespace kc {

namespace {

// One symbol of a word as the learner hears it: a prosign ("<BT>", "^SK")
// or a single character.
struct Symbol {
  std::string_view text;
  bool prosign = false;
};

std::vector<Symbol> symbolsOf(std::string_view text) {
  std::vector<Symbol> symbols;
  for (size_t i = 0; i < text.size();) {
    size_t length = 0;
    if (text[i] == '<' || text[i] == '^') {
      // Longest first, so a five-byte prosign is not taken as a shorter one it starts with.
      for (size_t n : {5, 4, 3}) {
        if (i + n <= text.size() && ckProsign(text.substr(i, n))) {
          length = n;
          break;
        }
      }
    }
    const bool prosign = length > 0;
    if (!prosign) {
      length = 1;
      // A byte plus the UTF-8 continuation bytes (10xxxxxx) after it make one character.
      while (i + length < text.size() &&
             (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80)
        ++length;
    }
    symbols.push_back({text.substr(i, length), prosign});
    i += length;
  }
  return symbols;
}

}  // namespace

std::optional<std::string> scrambleIt(Shuffler& shuffler, std::string_view text) {
  // A prosign moves as one piece: torn apart ("K<S>", ">TB<") it is text
  // that no tutor can key.
  std::vector<std::string> reference;
  for (const Symbol& symbol : symbolsOf(text)) reference.emplace_back(symbol.text);
  std::vector<std::string> work = reference;
  // Each attempt reshuffles the previous order, not the reference. Four results equal to the
  // reference give none.
  for (int attempt = 0; attempt < 4; ++attempt) {
    shuffler.reseedFromClock();
    shuffler.shuffle(work);
    if (work != reference) {
      std::string out;
      for (const std::string& piece : work) out += piece;
      return out;
    }
  }
  return std::nullopt;
}

std::string prepWord(const Settings& s, const Lists& lists, Random& random, std::string_view word,
                     size_t position, GroupDrawer* groups) {
  Rng& rng = random.rng;
  int64_t choice = 3;
  // 0 adds neither affix, 1 a prefix, 2 a suffix, 3 both. Without random, every affix with a
  // minimum above zero is added.
  if (s.random && (s.sufLenMin > 0 || s.preLenMin > 0)) choice = rng.rand(4);
  std::string w(word);
  if (!lists.must.empty()) {
    // Positions count symbols, and a prosign is never one of them: cut
    // ("<BK>", "^KK") it could not be keyed, and a word that is a prosign
    // alone stays whole.
    const std::vector<Symbol> symbols = symbolsOf(w);
    std::vector<size_t> open;
    for (size_t k = 0; k < symbols.size(); ++k)
      if (!symbols[k].prosign) open.push_back(k);
    const std::u32string must = decodeUtf8(lists.must);
    // The open symbol to replace and the must character to put there, each chosen at random.
    const auto d = static_cast<size_t>(rng.rand(static_cast<int64_t>(open.size())));
    const auto e = static_cast<size_t>(rng.rand(static_cast<int64_t>(must.size())));
    if (!open.empty()) {
      std::string shapedWord;
      for (size_t k = 0; k < symbols.size(); ++k) {
        if (k == open[d]) {
          appendUtf8(shapedWord, must[e]);
        } else {
          shapedWord += symbols[k].text;
        }
      }
      w = std::move(shapedWord);
    }
  }
  if (s.preLenMin > 0 && (choice == 1 || choice == 3))
    w = affixText(s, lists, rng, Affix::kPrefix) + w;
  if (s.sufLenMin > 0 && (choice == 2 || choice == 3))
    w += affixText(s, lists, rng, Affix::kSuffix);

  std::string shaped;
  // Only words of three or more characters without '~' get a scrambled lead copy.
  if (lists.scrambleRepeat && countChars(w) > 2 && w.find('~') == std::string::npos) {
    if (auto lead = scrambleIt(random.shuffler, w)) shaped = *lead + " ";
  }
  for (int64_t r = 0; r < lists.repeatCount; ++r) {
    shaped += w;
    shaped.push_back(' ');
  }

  if (s.mixedMode >= 2) {
    const bool group = s.MMR ? rng.flipFlop() : true;
    // With mixedMode 3, the words at positions 0, 3 and 6 give their whole text, repeats included,
    // to a group.
    if (group && position % static_cast<size_t>(s.mixedMode) == 0) {
      shaped = groups->text(groups->draw(rng));
    }
  }

  // This comes after the group swap, so a group standing in a word's place also gets delimiters.
  if (s.delimMin >= 1 && s.headCopy == 0) {
    if (!s.random || rng.flipFlop()) {
      appendDelimitersFresh(s, rng, lists.delimiterList, shaped);
      shaped.push_back(' ');
    }
  }
  return shaped;
}

std::string shapeWords(const Settings& s, const Lists& lists, Random& random,
                       const std::vector<std::string>& words) {
  std::optional<GroupDrawer> groups;
  // One drawer serves the whole list, built with keepLength so its pool never empties across many
  // words.
  if (s.mixedMode > 0) groups.emplace(s, lists, buildCharSlice(s, lists, random.walk), true);
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) {
    std::string shaped = s.headCopy == 2
                             ? headcopy2(s, lists, random.rng, words[i])
                             : prepWord(s, lists, random, words[i], i, groups ? &*groups : nullptr);
    // '~' becomes a space only here, after shaping, so text joined by it is repeated as one word
    // and never scrambled.
    std::replace(shaped.begin(), shaped.end(), '~', ' ');
    text += shaped;
    text.push_back(' ');
  }
  return text;
}

}  // namespace kc
