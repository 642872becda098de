#include "options/closestNames.h"

#include <algorithm>
#include <vector>

#include "options/optionTable.h"

namespace kc {

namespace {

// Edit distance where swapping two neighbours counts as one edit, the
// commonest slip when typing a name.
size_t typingDistance(std::string_view a, std::string_view b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

// The option names closest to a name that is not one: letter case
// ignored, a few slips allowed (more for longer names), or the start of a
// name. Empty when nothing is close.
std::string closestNames(std::string_view name, std::string_view mark) {
  // Far longer than any option name, nothing is within a few slips, and
  // the distance table of an option-file line of any length is never made.
  if (name.size() > 64) return {};
  const std::string typed = lowerAscii(name);
  const size_t allowed = std::max<size_t>(1, typed.size() / 4);
  size_t best = allowed + 1;
  std::vector<std::string_view> names;
  for (const OptionRow* row : optionsByName()) {
    const std::string candidate = lowerAscii(row->name);
    size_t distance = typingDistance(typed, candidate);
    if (distance > allowed && typed.size() >= 3 && candidate.starts_with(typed)) distance = allowed;
    if (distance > allowed || distance > best) continue;
    if (distance < best) names.clear();
    best = distance;
    names.push_back(row->name);
  }
  if (names.empty()) return {};
  std::string hint = "did you mean ";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) hint += i + 1 == names.size() ? " or " : ", ";
    hint += mark;
    hint += names[i];
  }
  return hint + "?";
}

}  // namespace kc
