/*
 * Turns the delimiter option into the list of strings written between practice items, and draws
 * from that list. Fields split at '|' are a prosign, a range such as 0-9 or A-F that expands to
 * its characters, or literal text. A malformed field ends the run through refuse with an exit
 * code. The two append functions share the list and differ only in how they decide how many
 * strings to draw.
 */
#include "shaping/delimiters.h"

#include "core/console.h"
#include "core/exitCodes.h"
#include "core/refusal.h"
#include "options/optionTable.h"
#include "options/optionValues.h"
#include "prosigns/prosign.h"
#include "util/utf8.h"

namespace kc {

namespace {

bool isRangeField(const std::u32string& f) {
  // Exactly three characters with a dash in the middle; the caller upper-cases first, so "a-f"
  // passes as "A-F".
  if (f.size() != 3 || f[1] != '-') return false;
  const auto digit = [](char32_t c) { return c >= '0' && c <= '9'; };
  const auto letter = [](char32_t c) { return c >= 'A' && c <= 'Z'; };
  // Both ends must be digits or both letters; "A-9" stays a literal field.
  return (digit(f[0]) && digit(f[2])) || (letter(f[0]) && letter(f[2]));
}

const std::string& pick(Rng& rng, const std::vector<std::string>& list) {
  return list[static_cast<size_t>(rng.rand(static_cast<int64_t>(list.size())))];
}

}  // namespace

std::vector<std::string> delimiterFieldStrings(std::string_view field) {
  const std::u32string upper = decodeUtf8(toUpper(field));
  if (isRangeField(upper)) return expandDelimiterRange(upper[0], upper[2]);
  return {checkedDelimiterField(field)};
}

std::vector<std::string> delimiterListOf(const Settings& s) {
  // The bound is checked even when no delimiters will be used.
  if (s.delimMax > kMaxDelimiters)
    refuse(kExitFailure, fillIn("\nError: DM, delimiter multiple min >= 0, max <= %d.\n",
                                {std::to_string(kMaxDelimiters)}));
  std::vector<std::string> list;
  // Without a minimum above zero or review, nothing is parsed and the list stays empty.
  if (!(s.delimMin > 0 || s.review)) return list;
  const auto add = [&list](std::string_view field) {
    for (std::string& one : delimiterFieldStrings(field)) list.push_back(std::move(one));
  };
  for (const std::string& field : splitAt(s.delimiter, '|')) {
    // Empty fields, as in "A||B", are skipped.
    if (field.empty()) continue;
    if (containsProsignShape(field)) {
      const std::string trimmed = trimSpace(field);
      if (!ckProsign(trimmed))
        refuse(kExitFormat,
               fillIn("\nError: option <delimiter> has more than a prosign in a field: %s \n",
                      {trimmed}));
      add(trimmed);
    } else {
      // A field that is not a prosign may still not contain the prosign marks.
      if (field.find_first_of("<>^") != std::string::npos)
        refuse(kExitFormat,
               fillIn("\nError: option <delimiter> contains invalid prosign format < %s >.\n",
                      {field}));
      add(field);
    }
  }
  return list;
}

void appendDelimitersFresh(const Settings& s, Rng& rng, const std::vector<std::string>& list,
                           std::string& out) {
  if (list.empty()) return;
  if (s.delimMin == s.delimMax) {
    for (int64_t k = 0; k < s.delimMax; ++k) out += pick(rng, list);
    return;
  }
  for (int64_t k = 0;; ++k) {
    // The bound is redrawn on every pass, and the loop stops at the first k not below it. With min
    // 1 and max 3 the first string always comes, and each later one only if that pass's bound
    // exceeds k.
    const int64_t bound = s.delimMin + rng.rand(s.delimMax - s.delimMin + 1);
    if (k >= bound) return;
    out += pick(rng, list);
  }
}

void appendDelimitersCounted(const Settings& s, Rng& rng, const std::vector<std::string>& list,
                             std::string& out) {
  if (list.empty()) return;
  // The count is drawn once, and all strings follow it.
  const int64_t count =
      s.delimMin == s.delimMax ? s.delimMax : s.delimMin + rng.rand(s.delimMax - s.delimMin + 1);
  for (int64_t k = 0; k < count; ++k) out += pick(rng, list);
}

}  // namespace kc
