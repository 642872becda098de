#include "shaping/headcopy.h"

#include "prosigns/prosign.h"
#include "shaping/delimiters.h"
#include "util/utf8.h"

namespace kc {

namespace {

// The length in bytes of the symbol at word[i]: a whole prosign text, or
// one character.
size_t symbolLength(std::string_view word, size_t i) {
  if (word[i] == '<' || word[i] == '^') {
    for (size_t n : {5, 4, 3})
      if (i + n <= word.size() && ckProsign(word.substr(i, n))) return n;
  }
  size_t at = i;
  decodeUtf8At(word, at);
  return at - i;
}

}  // namespace

std::string headcopy2(const Settings& s, const Lists& lists, Rng& rng, std::string_view word) {
  std::string text;
  // A prosign is one symbol when the word is spelled out, as in scrambled
  // repeats: "<", "<S", "<SK" are texts no tutor can key.
  for (size_t end = 0; end < word.size();) {
    end += symbolLength(word, end);
    text.append(word.substr(0, end));
    text.push_back(' ');
  }
  for (int64_t r = 1; r < lists.repeatCount; ++r) {
    text += word;
    text.push_back(' ');
  }
  if (s.delimMin >= 1 && (!s.random || rng.flipFlop()))
    appendDelimitersFresh(s, rng, lists.delimiterList, text);
  text.push_back('\n');
  return text;
}

}  // namespace kc
