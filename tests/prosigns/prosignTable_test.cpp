#include "prosigns/prosignTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace kc {
namespace {

// What every lookup relies on: each row's forms are spelled from its
// letters, codes and send codes name one row each, and no input form is
// the beginning of another (so the conversion does not depend on order).
TEST(ProsignTable, RowsAreConsistent) {
  std::set<char> codes, sendCodes;
  std::vector<std::string> inputs = {std::string(kSlashedZero)};
  for (const ProsignRow& row : kProsigns) {
    SCOPED_TRACE(std::string(row.letters));
    EXPECT_EQ(row.angle, "<" + std::string(row.letters) + ">");
    EXPECT_EQ(row.caret, "^" + std::string(row.letters));
    EXPECT_TRUE(codes.insert(row.code).second);
    EXPECT_NE(row.code, kZeroCode);
    if (row.sendCode != 0) {
      EXPECT_TRUE(sendCodes.insert(row.sendCode).second);
    }
    EXPECT_EQ(prosignByCode(static_cast<unsigned char>(row.code)), &row);
    EXPECT_EQ(prosignByForm(row.angle), &row);
    EXPECT_EQ(prosignByForm(row.caret), &row);
    inputs.emplace_back(row.angle);
    inputs.emplace_back(row.caret);
    if (!row.alsoInput.empty()) inputs.emplace_back(row.alsoInput);
  }
  for (const std::string& a : inputs)
    for (const std::string& b : inputs)
      if (a != b) {
        EXPECT_FALSE(b.starts_with(a)) << a << " begins " << b;
      }
}

TEST(ProsignTable, LookupsMissOutsideTheTable) {
  EXPECT_EQ(prosignByCode(U'0'), nullptr);
  EXPECT_EQ(prosignByCode(U'A'), nullptr);
  EXPECT_EQ(prosignByCode(0x10000 + U'{'), nullptr);
  EXPECT_EQ(prosignBySendCode(U'('), nullptr);
  EXPECT_EQ(prosignBySendCode(0), nullptr);
  EXPECT_EQ(prosignBySendCode(U'='), prosignByForm("<BT>"));
  EXPECT_EQ(prosignByForm("<bt>"), nullptr);
  EXPECT_EQ(prosignByForm("<KN>"), nullptr);
  EXPECT_EQ(prosignByForm("^SO"), nullptr);
}

}  // namespace
}  // namespace kc
