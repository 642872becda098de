/*
 * Tests the prosign conversions. prosignToCode and codeToProsign map between written prosigns and
 * one-character codes, and ckProsign checks a single form. readProsigns turns a prosign file into
 * stored forms in file order, and assignProsignCodes numbers those forms from
 * kFirstFileProsignCode. The file tests read istringstreams, some with lines far longer than the
 * part the reader keeps.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <unordered_map>

#include "prosigns/prosign.h"
#include "prosigns/prosignCodes.h"

namespace kc {
namespace {

TEST(ProsignCodes, BothDirections) {
  // "+" and "=" become the same codes as <AR> and <BT>, and Ø becomes a plain 0.
  EXPECT_EQ(prosignToCode("A<BT>B+=Ø"), "A{B){0");
  EXPECT_EQ(prosignToCode("<BT><AR>++<SOS>"), "{)))&");
  // Only upper-case angle forms convert here; lower case and caret forms pass through.
  EXPECT_EQ(prosignToCode("<bt>^AR"), "<bt>^AR");
  // In this direction 0 becomes Ø again, and each code character yields its angle form.
  EXPECT_EQ(codeToProsign("(!&0"), "<AS><VA><SOS>Ø");
  EXPECT_EQ(codeToProsign("^AR{}[]#$%"), "^AR<BT><KA><SK><SN><HH><VE><DU>");
  // lessonProsignToCode maps "=" and "+" but leaves Ø untouched.
  EXPECT_EQ(lessonProsignToCode("Ø=+"), "Ø{)");
}

// Only a whole form passes: a trailing blank, an extra letter, inner space or letters outside the
// table fail in either the angle or caret spelling, whatever the case.
TEST(CkProsign, AcceptsTheTwentyTwoForms) {
  const struct {
    const char* text;
    bool ok;
  } cases[] = {
      {"<bt>", true},  {"^va", true},    {"<SOS>", true}, {"^sos", true},
      {"<AR>", true},  {"<BT> ", false}, {"BT", false},   {"<B T>", false},
      {"<KN>", false}, {"<BT>x", false}, {"^BTX", false}, {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ckProsign(c.text), c.ok);
  }
}

struct FileCase {
  const char* name;
  const char* file;
  std::vector<std::string> stored;  // in file order
};

// Comment lines, empty lines and CRLF endings are skipped, and forms are stored upper-cased.
// Reading stops at the first unsupported prosign or malformed entry, so later lines such as <SK>
// are lost.
TEST(ReadProsigns, Table) {
  const FileCase cases[] = {
      {"comment, lower case, stop at unsupported",
       "# my prosigns\n<bt> break\n<QQ>\n<SK>\n",
       {"<BT>"}},
      {"order and duplicates kept", "<BT>\r\n^AR\n\n<BT>\n", {"<BT>", "^AR", "<BT>"}},
      {"wrong shapes skipped", "<sos>\n^sos\n<SOS>\nXY\n<B>\n", {"^SOS", "<SOS>"}},
      {"shape passes but not a prosign", "<BT>x\n<SK>\n", {}},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream file(c.file);
    EXPECT_EQ(readProsigns(file), c.stored);
  }
}

// Codes run consecutively in file order, and both maps must hold every pair.
TEST(AssignProsignCodes, OneCodeEachInFileOrder) {
  const ProsignCodes codes = assignProsignCodes({"<BT>", "^AR"});
  EXPECT_EQ(codes.codeOf,
            (std::unordered_map<std::string, char32_t>{{"<BT>", kFirstFileProsignCode},
                                                       {"^AR", kFirstFileProsignCode + 1}}));
  EXPECT_EQ(codes.textOf,
            (std::unordered_map<char32_t, std::string>{{kFirstFileProsignCode, "<BT>"},
                                                       {kFirstFileProsignCode + 1, "^AR"}}));
}

// Fourteen duplicate <SK> plus <BT> give 15 codes, so duplicates each take their own code, and "{"
// and "}" must stay free.
TEST(ReadProsigns, ManyFileProsignsNeverTakeOverBracesOrLongLines) {
  // With fourteen prosigns the codes once reached "{" and "}", so a drawn
  // BT came out as a file prosign's text.
  std::string file;
  for (int i = 0; i < 14; ++i) file += "<SK>\n";
  file += std::string(70000, 'x') + "\n<BT>\n";
  std::istringstream in(file);
  const ProsignCodes codes = assignProsignCodes(readProsigns(in));
  EXPECT_EQ(codes.textOf.size(), 15u);
  EXPECT_EQ(codes.textOf.count(U'{'), 0u);
  EXPECT_EQ(codes.textOf.count(U'}'), 0u);
  // The long line is read whole and skipped, so the prosign after it counts.
  EXPECT_EQ(codes.codeOf.count("<BT>"), 1u);
}

// The reader keeps only the start of a line (a 500 MB line once cost 2 GB);
// lines of any length must still mean what they meant read whole.
TEST(ReadProsigns, LinesOfAnyLengthKeepTheirMeaning) {
  // Twenty-one ideographic spaces take 63 bytes. The rows place one or two such runs after zero,
  // one or two blanks, so multibyte space meets the kept start's edge at different byte offsets.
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
      {.name = "last line without a line feed",
       .file = std::string(70000, 'x') + "\n<BT>",
       .stored = {"<BT>"}},
  };
  // Each long line must give the same stored forms as if it had been read whole.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::istringstream file(row.file);
    EXPECT_EQ(readProsigns(file), row.stored);
  }
}

}  // namespace
}  // namespace kc
