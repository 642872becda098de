/*
 * Aligns the characters decoded from a sending with the symbols of the text meant, comparing their
 * Morse codes, and reports where two meant characters were read as one or one was read as two.
 * keySymbols turns the key into text and code pairs; alignWithKey fills a cost table and a table
 * of chosen steps row by row, then walks back from the far corner, collecting the joins and splits
 * on the cheapest path.
 */
#include "audio/fistAlign.h"

#include <string>
#include <vector>

#include "audio/morseCode.h"

namespace kc {
namespace {

// Alignments larger than this (characters meant times characters read)
// are not worth their memory for a report.
constexpr size_t kLargestTable = 16'000'000;

struct Symbol {
  std::string text, code;
};

std::vector<Symbol> keySymbols(std::string_view key) {
  std::vector<Symbol> symbols;
  KeyReader reader(key);
  KeyItem item;
  while (reader.next(item)) {
    if (item.kind != KeyItem::Kind::kSymbol) continue;
    std::string text(key.substr(item.begin, item.end - item.begin));
    const std::optional<std::string_view> zero = morseOf(U'0');
    // Zero is shown as Ø so that it cannot be taken for the letter O; a code whose text comes back
    // as "*" keeps the key's own spelling.
    if (item.code == *zero) text = "\u00D8";
    symbols.push_back({textOfCode(item.code) == "*" ? text : textOfCode(item.code), item.code});
  }
  return symbols;
}

enum class Step : unsigned char { kSame, kMissed, kExtra, kJoined, kSplit };

}  // namespace

void alignWithKey(const Decoding& d, std::string_view key, FistReport& r) {
  const std::vector<Symbol> meant = keySymbols(key);
  std::vector<Symbol> read;
  for (const DecodedCharacter& c : d.characters) read.push_back({c.text, c.code});
  const size_t n = meant.size(), m = read.size();
  // A table that is too large leaves both report lists untouched: 4000 meant characters against
  // 4000 read need 4001 * 4001 = 16,008,001 cells.
  if ((n + 1) * (m + 1) > kLargestTable) return;
  std::vector<double> cost((n + 1) * (m + 1), 0);
  std::vector<Step> step((n + 1) * (m + 1), Step::kSame);
  auto at = [m](size_t i, size_t j) { return i * (m + 1) + j; };
  for (size_t i = 0; i <= n; ++i) {
    for (size_t j = 0; j <= m; ++j) {
      if (i == 0 && j == 0) continue;
      // A mismatch, a missed character or an extra one each cost 1, while a join or split whose
      // codes concatenate exactly costs 0.5, less than the 2 that a miss plus a mismatch would
      // cost. On ties, the first step considered is the one kept.
      double best = 1e18;
      auto consider = [&](double c, Step s) {
        if (c < best) {
          best = c;
          step[at(i, j)] = s;
        }
      };
      if (i > 0 && j > 0) {
        consider(cost[at(i - 1, j - 1)] + (meant[i - 1].code == read[j - 1].code ? 0 : 1),
                 Step::kSame);
      }
      if (i > 0) consider(cost[at(i - 1, j)] + 1, Step::kMissed);
      if (j > 0) consider(cost[at(i, j - 1)] + 1, Step::kExtra);
      if (i > 1 && j > 0 && meant[i - 2].code + meant[i - 1].code == read[j - 1].code) {
        consider(cost[at(i - 2, j - 1)] + 0.5, Step::kJoined);
      }
      if (i > 0 && j > 1 && meant[i - 1].code == read[j - 2].code + read[j - 1].code) {
        consider(cost[at(i - 1, j - 2)] + 0.5, Step::kSplit);
      }
      cost[at(i, j)] = best;
    }
  }
  std::vector<std::string> joined, split;
  // The walk runs from the end, so both lists are built last-first and reversed into the report.
  for (size_t i = n, j = m; i > 0 || j > 0;) {
    switch (step[at(i, j)]) {
      case Step::kSame:
        --i, --j;
        break;
      case Step::kMissed:
        --i;
        break;
      case Step::kExtra:
        --j;
        break;
      case Step::kJoined:
        joined.push_back(meant[i - 2].text + " " + meant[i - 1].text + " ran together into " +
                         read[j - 1].text);
        i -= 2, --j;
        break;
      case Step::kSplit:
        split.push_back(meant[i - 1].text + " came apart into " + read[j - 2].text + " " +
                        read[j - 1].text);
        --i, j -= 2;
        break;
    }
  }
  r.runTogether.assign(joined.rbegin(), joined.rend());
  r.splitApart.assign(split.rbegin(), split.rend());
}

}  // namespace kc
