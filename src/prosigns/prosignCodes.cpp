#include "prosigns/prosignCodes.h"

#include <string>
#include <vector>

#include "prosigns/prosignTable.h"
#include "util/replacer.h"

namespace kc {

namespace {

// Every input form of every prosign to its code. No form is the beginning
// of another, so the order of the pairs changes nothing. The pairs point
// into the table, which lives as long as the program.
std::vector<Replacer::Pair> codePairs(bool slashedZero) {
  std::vector<Replacer::Pair> pairs;
  for (const ProsignRow& row : kProsigns) {
    const std::string_view code(&row.code, 1);
    pairs.emplace_back(row.angle, code);
    if (!row.alsoInput.empty()) pairs.emplace_back(row.alsoInput, code);
  }
  if (slashedZero) pairs.emplace_back(kSlashedZero, std::string_view(&kZeroCode, 1));
  return pairs;
}

const Replacer& toCode() {
  static const Replacer r(codePairs(true));
  return r;
}

const Replacer& lessonToCode() {
  static const Replacer r(codePairs(false));
  return r;
}

}  // namespace

std::string prosignToCode(std::string_view text) { return toCode().apply(text); }
std::string lessonProsignToCode(std::string_view text) { return lessonToCode().apply(text); }

std::string codeToProsign(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (char c : text) {
    if (c == kZeroCode) {
      out.append(kSlashedZero);
    } else if (const ProsignRow* row = prosignByCode(static_cast<unsigned char>(c))) {
      out.append(row->angle);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

bool isProsignCode(char32_t c) { return prosignByCode(c) != nullptr; }

}  // namespace kc
