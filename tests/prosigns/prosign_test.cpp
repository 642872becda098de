#include <gtest/gtest.h>

#include <sstream>

#include "prosigns/prosign.h"
#include "prosigns/prosignCodes.h"
#include "support/testRun.h"

namespace kc {
namespace {

using testing::TestRun;

TEST(ProsignCodes, BothDirections) {
  EXPECT_EQ(prosignToCode("A<BT>B+=Ø"), "A{B){0");
  EXPECT_EQ(prosignToCode("<BT><AR>++<SOS>"), "{)))&");
  EXPECT_EQ(prosignToCode("<bt>^AR"), "<bt>^AR");
  EXPECT_EQ(codeToProsign("(!&0"), "<AS><VA><SOS>Ø");
  EXPECT_EQ(codeToProsign("^AR{}[]#$%"), "^AR<BT><KA><SK><SN><HH><VE><DU>");
  EXPECT_EQ(lessonProsignToCode("Ø=+"), "Ø{)");
}

TEST(CkProsign, AcceptsTheTwentyTwoForms) {
  const struct {
    const char* text;
    bool ok;
  } cases[] = {
      {"<bt>", true}, {"^va", true},   {"<SOS>", true}, {"^sos", true},  {"<AR>", true},
      {"<BT> ", false}, {"BT", false}, {"<B T>", false}, {"<KN>", false}, {"<BT>x", false},
      {"^BTX", false}, {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ckProsign(c.text), c.ok);
  }
}

struct FileCase {
  const char* name;
  const char* file;
  bool codeGroups;
  std::vector<std::string> stored;  // in file order
};

TEST(DoProSigns, Table) {
  const FileCase cases[] = {
      {"comment, lower case, stop at unsupported", "# my prosigns\n<bt> break\n<QQ>\n<SK>\n",
       false, {"<BT>"}},
      {"word branch keeps order and duplicates", "<BT>\r\n^AR\n\n<BT>\n", false,
       {"<BT>", "^AR", "<BT>"}},
      {"wrong shapes skipped", "<sos>\n^sos\n<SOS>\nXY\n<B>\n", false, {"^SOS", "<SOS>"}},
      {"code branch", "<BT>\n^AR\n", true, {"<BT>", "^AR"}},
      {"shape passes but not a prosign", "<BT>x\n<SK>\n", false, {}},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestRun t;
    t.run.settings.codeGroups = c.codeGroups;
    std::istringstream file(c.file);
    doProSigns(t.run, file);
    if (!c.codeGroups) {
      EXPECT_EQ(t.run.prosignWords, c.stored);
      EXPECT_TRUE(t.run.prosignCodeOf.empty());
      continue;
    }
    EXPECT_TRUE(t.run.prosignWords.empty());
    for (size_t i = 0; i < c.stored.size(); ++i) {
      const char32_t code = kFirstFileProsignCode + static_cast<char32_t>(i);
      EXPECT_EQ(t.run.prosignCodeOf.at(c.stored[i]), code);
      EXPECT_EQ(t.run.prosignOfCode.at(code), c.stored[i]);
    }
  }
}

TEST(DoProSigns, ManyFileProsignsNeverTakeOverBracesOrLongLines) {
  // With fourteen prosigns the codes once reached "{" and "}", so a drawn
  // BT came out as a file prosign's text.
  TestRun t;
  t.run.settings.permute = "p";
  std::string file;
  for (int i = 0; i < 14; ++i) file += "<SK>\n";
  file += std::string(70000, 'x') + "\n<BT>\n";
  std::istringstream in(file);
  doProSigns(t.run, in);
  EXPECT_EQ(t.run.prosignOfCode.size(), 15u);
  EXPECT_EQ(t.run.prosignOfCode.count(U'{'), 0u);
  EXPECT_EQ(t.run.prosignOfCode.count(U'}'), 0u);
  // The long line is read whole and skipped, so the prosign after it counts.
  EXPECT_EQ(t.run.prosignCodeOf.count("<BT>"), 1u);
}

// The reader keeps only the start of a line (a 500 MB line once cost 2 GB);
// lines of any length must still mean what they meant read whole.
TEST(DoProSigns, LinesOfAnyLengthKeepTheirMeaning) {
  std::string wide;  // ideographic spaces, three bytes each
  for (int i = 0; i < 21; ++i) wide += "\u3000";
  struct Row {
    const char* name;
    std::string file;
    std::vector<std::string> stored;
  };
  const Row rows[] = {
      {.name = "long white space before the prosign",
       .file = std::string(100000, ' ') + "<bt>\n",
       .stored = {"<BT>"}},
      {.name = "wide spaces across the kept start",
       .file = wide + wide + "\t^sk x\n",
       .stored = {"^SK"}},
      {.name = "wide space ending at the kept start's edge",
       .file = " " + wide + "<BT>\n",
       .stored = {"<BT>"}},
      {.name = "wide space cut by the kept start's edge",
       .file = "  " + wide + "<BT>\n",
       .stored = {"<BT>"}},
      {.name = "long comment after the prosign",
       .file = "<AR> " + std::string(100000, 'c') + "\n<SK>\n",
       .stored = {"<AR>", "<SK>"}},
      {.name = "long field skipped",
       .file = std::string(100000, 'x') + " <AR>\n<SK>\n",
       .stored = {"<SK>"}},
      {.name = "long line after an unsupported prosign is never read",
       .file = "<QQ> " + std::string(100000, 'c') + "\n<SK>\n",
       .stored = {}},
      {.name = "last line without a line feed", .file = std::string(70000, 'x') + "\n<BT>",
       .stored = {"<BT>"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestRun t;
    std::istringstream file(row.file);
    doProSigns(t.run, file);
    EXPECT_EQ(t.run.prosignWords, row.stored);
  }
}

}  // namespace
}  // namespace kc
