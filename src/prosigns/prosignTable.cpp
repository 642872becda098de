#include "prosigns/prosignTable.h"

namespace kc {

namespace {

// Codes are ASCII: the row of each, found without a search, since the
// output looks up every character it writes.
struct CodeIndex {
  signed char row[128] = {};
  constexpr CodeIndex() {
    for (auto& r : row) r = -1;
    for (size_t i = 0; i < kProsignCount; ++i)
      row[static_cast<unsigned char>(kProsigns[i].code)] = static_cast<signed char>(i);
  }
};
constexpr CodeIndex kCodeIndex;

}  // namespace

const ProsignRow* prosignByCode(char32_t c) {
  if (c >= 128 || kCodeIndex.row[c] < 0) return nullptr;
  return &kProsigns[static_cast<unsigned char>(kCodeIndex.row[c])];
}

const ProsignRow* prosignBySendCode(char32_t c) {
  for (const ProsignRow& row : kProsigns)
    if (row.sendCode != 0 && static_cast<char32_t>(row.sendCode) == c) return &row;
  return nullptr;
}

const ProsignRow* prosignByForm(std::string_view text) {
  for (const ProsignRow& row : kProsigns)
    if (text == row.angle || text == row.caret) return &row;
  return nullptr;
}

}  // namespace kc
