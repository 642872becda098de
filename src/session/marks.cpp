/*
 * Builds the mark text for one echo answer by walking the wider of item and answer column by
 * column, so a short answer shows "_" for each missing symbol and extra typed symbols count as
 * wrong. Colour mode wraps each shown symbol in green or red; plain mode builds a second line of
 * carets instead.
 */
#include "session/session.h"

#include "score/symbols.h"

namespace kc {

namespace {

constexpr std::string_view kRight = "\x1b[32m", kWrong = "\x1b[31;1m", kPlain = "\x1b[0m";

}  // namespace

std::string markAnswer(std::u32string_view item, std::u32string_view answer, bool colour,
                       size_t indent) {
  const size_t width = std::max(item.size(), answer.size());
  std::string line, under;
  // A full match needs equal lengths: item "AB" with answer "ABC" marks C wrong and adds the key.
  bool allRight = item.size() == answer.size();
  for (size_t i = 0; i < width; ++i) {
    const bool typed = i < answer.size();
    const bool right = typed && i < item.size() && item[i] == answer[i];
    allRight = allRight && right;
    const std::string shown = typed ? symbolText(answer[i], true) : "_";
    // The caret line advances by each symbol's display width, so the carets stay under wide
    // symbols.
    const size_t columns = typed ? symbolWidth(answer[i]) : 1;
    if (colour) {
      line += std::string(right ? kRight : kWrong) + shown + std::string(kPlain);
    } else {
      line += shown;
      under += std::string(columns, right ? ' ' : '^');
    }
  }
  if (!allRight) {
    std::string key;
    for (const char32_t c : item) key += symbolText(c, true);
    line += "   " + key;
  }
  line += "\n";
  if (!colour && !allRight) {
    while (!under.empty() && under.back() == ' ') under.pop_back();
    line += std::string(indent, ' ') + under + "\n";
  }
  return line;
}

}  // namespace kc
