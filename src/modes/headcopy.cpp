/*
 * Builds one head-copy line for a word: each growing prefix, the whole word repeatCount − 1 more
 * times, optional delimiters, then a newline.
 */
#include "modes/headcopy.h"

#include "shaping/delimiters.h"
#include "util/utf8.h"

namespace kc {

std::string headcopy2(Run& run, std::string_view word) {
  const Settings& s = run.settings;
  std::string text;
  std::string prefix;
  for (char32_t c : decodeUtf8(word)) {
    appendUtf8(prefix, c);
    text += prefix;
    text.push_back(' ');
  }
  // Starts at 1 because the last prefix already spelled the whole word once.
  for (int64_t r = 1; r < s.repeatCount; ++r) {
    text += word;
    text.push_back(' ');
  }
  if (s.delimMin >= 1 && (!s.random || run.rng.flipFlop()))
    appendDelimitersFresh(s, run.rng, run.delimiterList, text);
  text.push_back('\n');
  return text;
}

}  // namespace kc
