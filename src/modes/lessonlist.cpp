#include "modes/lessonlist.h"
#include "core/refusal.h"

#include <utility>

#include "util/utf8.h"

namespace kc {

std::string lessonlist(const Settings& s, const Lists& lists, Random& random,
                       Console& /*console*/) {
  Shuffler& shuffler = random.shuffler;
  std::u32string chars = decodeUtf8(lists.cgList);
  if (chars.empty()) refuse(kExitWrite, "\nError: input string too short, increase <lesson>.\n");
  shuffler.reseedFromClock();
  const auto shuffleIfRandom = [&] {
    if (s.random)
      shuffler.shuffle(chars.size(),
                       [&chars](size_t a, size_t b) { std::swap(chars[a], chars[b]); });
  };
  shuffleIfRandom();
  std::string text;
  for (int64_t lines = 0;; shuffleIfRandom()) {
    for (size_t j = 0; j <= chars.size(); ++j) {
      for (size_t k = 0; k < j; ++k) appendUtf8(text, chars[k]);
      // Only the very first line stays empty; the start of every later
      // pass is a line holding just the closing space.
      if (!text.empty()) text.push_back(' ');
      if (lines >= s.num) return text;
      text.push_back('\n');
      ++lines;
    }
  }
}

}  // namespace kc
