// The mode table against what is written about it: each row's option sets
// its condition, and the man page, the completion and the nothing-to-show
// text name every mode, in the table's order where the page gives one.
#include "app/modeTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "options/options.h"
#include "output/output.h"

namespace kc {
namespace {

std::string readSourceFile(const std::string& name) {
  std::ifstream file(std::string(KC_SOURCE_DIR) + "/" + name);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(ModeTable, EachOptionChoosesItsOwnRow) {
  for (const ModeRow& mode : modeRows()) {
    SCOPED_TRACE(std::string(mode.option));
    Settings s;
    setDefaults(s);
    EXPECT_FALSE(anyModeChosen(s));
    const OptionRow* option = findOption(mode.option);
    ASSERT_NE(option, nullptr);
    // "true" switches a flag on and is a non-empty value for the others.
    ASSERT_TRUE(setOption(s, *option, "true"));
    EXPECT_TRUE(mode.chosen(s));
    EXPECT_EQ(chosenMode(s).option, mode.option);
    EXPECT_TRUE(anyModeChosen(s));
  }
}

// A row whose stage has no function, or that has two, would be dispatched
// to a null pointer or run the wrong thing.
TEST(ModeTable, EachRowHasTheFunctionOfItsStage) {
  // Rows found by name, so that a row added above them changes nothing here.
  auto named = [](std::string_view option) {
    for (const ModeRow& mode : modeRows())
      if (mode.option == option) return mode;
    return ModeRow{};
  };
  for (const ModeRow& mode : modeRows()) {
    SCOPED_TRACE(std::string(mode.option));
    EXPECT_TRUE(rowIsComplete(mode));
  }
  const ModeRow incomplete[] = {
      {.option = "text without generator", .chosen = nullptr, .when = ModeStage::kText},
      {.option = "report with a generator",
       .chosen = nullptr,
       .when = ModeStage::kReport,
       .generate = named("permute").generate},
      {.option = "two functions",
       .chosen = nullptr,
       .when = ModeStage::kReport,
       .generate = named("permute").generate,
       .report = named("score").report},
  };
  for (const ModeRow& row : incomplete) {
    SCOPED_TRACE(std::string(row.option));
    EXPECT_FALSE(rowIsComplete(row));
  }
}

TEST(ModeTable, PrecedenceWhenSeveralAreAskedFor) {
  struct Row {
    const char* name;
    std::vector<std::string> options;
    std::string_view chosen;
    std::string_view practice;
  };
  const Row rows[] = {
      {.name = "none: word practice", .options = {}, .chosen = "inFile", .practice = "inFile"},
      {.name = "permute over code groups",
       .options = {"codeGroups", "permute"},
       .chosen = "permute",
       .practice = "permute"},
      {.name = "code groups over text and words",
       .options = {"inFile", "textFile", "codeGroups"},
       .chosen = "codeGroups",
       .practice = "codeGroups"},
      {.name = "lesson list over words",
       .options = {"inFile", "lessonList"},
       .chosen = "lessonList",
       .practice = "lessonList"},
      {.name = "a report over practice",
       .options = {"codeGroups", "score"},
       .chosen = "score",
       .practice = "codeGroups"},
      {.name = "score over progress",
       .options = {"progress", "score"},
       .chosen = "score",
       .practice = "inFile"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Settings s;
    setDefaults(s);
    for (const std::string& name : row.options)
      ASSERT_TRUE(setOption(s, *findOption(name), "true"));
    EXPECT_EQ(chosenMode(s).option, row.chosen);
    EXPECT_EQ(practiceMode(s).option, row.practice);
  }
}

// The MODES section of the man page names the practice modes in the order
// in which they win, word practice last, then the two reports.
TEST(ModeTable, ManPageGivesTheTablesOrder) {
  const std::string page = readSourceFile("docs/keyclacker.1");
  const size_t start = page.find(".SH MODES\n");
  ASSERT_NE(start, std::string::npos);
  const std::string section = page.substr(start, page.find("\n.SS ", start) - start);
  std::vector<std::string> named;
  const std::regex option(R"(\\-([A-Za-z]+))");
  for (auto it = std::sregex_iterator(section.begin(), section.end(), option);
       it != std::sregex_iterator(); ++it)
    named.push_back((*it)[1]);
  std::vector<std::string> expected;
  for (const ModeRow& mode : modeRows())
    if (mode.when == ModeStage::kText) expected.emplace_back(mode.option);
  for (const ModeRow& mode : modeRows())
    if (mode.when == ModeStage::kReport) expected.emplace_back(mode.option);
  ASSERT_GE(named.size(), expected.size());
  named.resize(expected.size());
  EXPECT_EQ(named, expected);
}

TEST(ModeTable, CompletionAndNothingToShowNameEveryMode) {
  const std::string completion = readSourceFile("docs/keyclacker.bash-completion");
  ASSERT_FALSE(completion.empty());
  const std::string nothing(kNothingToShow);
  for (const ModeRow& mode : modeRows()) {
    SCOPED_TRACE(std::string(mode.option));
    const std::regex word("\\b" + std::string(mode.option) + "\\b");
    EXPECT_TRUE(std::regex_search(completion, word));
    // The reports need a file of their own, so nothing-to-show leaves them out.
    if (mode.when == ModeStage::kText) {
      EXPECT_NE(nothing.find("  -" + std::string(mode.option) + " "), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace kc
