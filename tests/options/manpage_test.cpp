// The manual page documents every option with its default. These tests read
// the option entries back from the page and compare them with the options
// the program registers, so that neither can change without the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "options/options.h"
#include "support/testRun.h"

namespace kc {
namespace {

// One option entry of the page:
//   .TP
//   .B \-name              a true/false option
//   .BI \-name= value      an option with a value ("=" right after the name)
//   text ... Default: \fBvalue\fR.   or   Default: none.
struct ManEntry {
  std::string name;
  bool takesValue = false;
  std::string defaultValue;
  int line = 0;
};

// The plain text of a piece of roff: font changes dropped, escaped dashes
// and backslashes restored.
std::string plainText(std::string_view roff) {
  std::string out;
  for (size_t i = 0; i < roff.size(); ++i) {
    if (roff[i] != '\\' || i + 1 == roff.size()) {
      out.push_back(roff[i]);
      continue;
    }
    const char c = roff[++i];
    if (c == 'f' && i + 1 < roff.size()) {
      ++i;  // \fB, \fI, \fR, \fP
    } else if (c == '-') {
      out.push_back('-');
    } else if (c == 'e' || c == '\\') {
      out.push_back('\\');
    } else if (c == '&') {
      // zero-width
    } else {
      out.push_back('\\');
      out.push_back(c);
    }
  }
  return out;
}

struct ManOptions {
  std::vector<ManEntry> entries;
  std::vector<std::string> problems;  // entries that do not follow the form
};

ManOptions readManOptions(std::istream& in) {
  ManOptions result;
  std::string line;
  int number = 0;
  bool afterTP = false;
  ManEntry* open = nullptr;
  int defaultsSeen = 0;
  const auto close = [&] {
    if (open != nullptr && defaultsSeen != 1)
      result.problems.push_back("-" + open->name + " (line " + std::to_string(open->line) +
                                "): " + std::to_string(defaultsSeen) +
                                " \"Default:\" phrases instead of one");
    open = nullptr;
    defaultsSeen = 0;
  };
  while (std::getline(in, line)) {
    ++number;
    const bool macro = !line.empty() && line[0] == '.';
    if (macro && (line.rfind(".TP", 0) == 0 || line.rfind(".SH", 0) == 0 ||
                  line.rfind(".SS", 0) == 0 || line.rfind(".PP", 0) == 0)) {
      close();
      afterTP = line.rfind(".TP", 0) == 0;
      continue;
    }
    if (afterTP) {
      afterTP = false;
      std::string_view rest;
      if (line.rfind(".B \\-", 0) == 0) rest = std::string_view(line).substr(5);
      if (line.rfind(".BI \\-", 0) == 0) rest = std::string_view(line).substr(6);
      if (rest.empty() || rest[0] == '\\' || rest[0] == ' ') continue;  // not an option
      ManEntry entry;
      const size_t end = rest.find_first_of("= ");
      entry.name = std::string(rest.substr(0, end));
      entry.takesValue = end != std::string_view::npos && rest[end] == '=';
      entry.line = number;
      result.entries.push_back(entry);
      open = &result.entries.back();
      continue;
    }
    if (open == nullptr) continue;
    const size_t at = line.find("Default: ");
    if (at == std::string::npos) continue;
    ++defaultsSeen;
    const std::string_view phrase = std::string_view(line).substr(at + 9);
    if (phrase == "none.") {
      open->defaultValue.clear();
    } else if (phrase.rfind("\\fB", 0) == 0 && phrase.size() >= 7 &&
               phrase.substr(phrase.size() - 4) == "\\fR.") {
      open->defaultValue = plainText(phrase.substr(3, phrase.size() - 7));
    } else {
      result.problems.push_back("-" + open->name + " (line " + std::to_string(number) +
                                "): write the default as \"Default: \\fBvalue\\fR.\" or "
                                "\"Default: none.\"");
    }
  }
  close();
  return result;
}

// Every disagreement between the page and the table, one a line; empty
// when they agree.
std::string compareWithTable(const ManOptions& man, const std::vector<OptionRow>& table) {
  std::string report;
  for (const auto& problem : man.problems) report += problem + "\n";
  std::map<std::string, const ManEntry*> byName;
  for (const auto& entry : man.entries) {
    if (!byName.emplace(entry.name, &entry).second)
      report += "-" + entry.name + ": documented twice (line " + std::to_string(entry.line) + ")\n";
  }
  for (const auto& row : table) {
    const auto it = byName.find(std::string(row.name));
    if (it == byName.end()) {
      report += "-" + std::string(row.name) + ": missing from the man page\n";
      continue;
    }
    const ManEntry& entry = *it->second;
    const bool takesValue = row.kind != OptionKind::kBool;
    if (entry.takesValue != takesValue)
      report += "-" + entry.name + ": the man page shows " +
                (entry.takesValue ? "a value" : "no value") + ", the program takes " +
                (takesValue ? "one" : "none") + "\n";
    if (entry.defaultValue != row.defaultValue)
      report += "-" + entry.name + ": the man page says default \"" + entry.defaultValue +
                "\", the program \"" + std::string(row.defaultValue) + "\"\n";
    byName.erase(it);
  }
  for (const auto& [name, entry] : byName)
    report +=
        "-" + name + ": not an option of the program (line " + std::to_string(entry->line) + ")\n";
  return report;
}

const std::string kManPage = std::string(KC_SOURCE_DIR) + "/docs/keyclacker.1";

TEST(ManPage, AgreesWithTheOptionTable) {
  std::ifstream in(kManPage);
  ASSERT_TRUE(in) << kManPage;
  const ManOptions man = readManOptions(in);
  EXPECT_EQ(compareWithTable(man, optionTable()), "");
  EXPECT_EQ(man.entries.size(), optionTable().size());
}

TEST(ManPage, ComparisonReportsEveryDrift) {
  const std::vector<OptionRow> table = {
      {"num", OptionKind::kInt, "100", ""},
      {"codeGroups", OptionKind::kBool, "false", ""},
      {"sufList", OptionKind::kText, "0-9/,.?=", ""},
      {"inFile", OptionKind::kText, "", ""},
      {"lesson", OptionKind::kText, "0", ""},
      {"outFile", OptionKind::kText, "", ""},
  };
  std::istringstream page(R"roff(.SH OPTIONS
.TP
.BI \-num= N
How many. Default: \fB50\fR.
.TP
.BI \-codeGroups= flag
Default: \fBfalse\fR.
.TP
.BI \-sufList= list
Default: \fB0\-9/,.?=\fR.
.TP
.BI \-lesson= N
No default given.
.TP
.B \-bogus
Default: \fBfalse\fR.
.TP
.BI \-outFile= file
Default: \fInone\fR.
.TP
.BI \-num= N
Default: \fB100\fR.
.SH FILES
.TP
.I lessonChars.txt
Default: not an option.
)roff");
  EXPECT_EQ(compareWithTable(readManOptions(page), table),
            "-lesson (line 12): 0 \"Default:\" phrases instead of one\n"
            "-outFile (line 19): write the default as \"Default: \\fBvalue\\fR.\" or "
            "\"Default: none.\"\n"
            "-num: documented twice (line 21)\n"
            "-num: the man page says default \"50\", the program \"100\"\n"
            "-codeGroups: the man page shows a value, the program takes none\n"
            "-inFile: missing from the man page\n"
            "-lesson: the man page says default \"\", the program \"0\"\n"
            "-bogus: not an option of the program (line 15)\n");
}

// What the page says about the whole program, line by line as written: it
// once said that nothing was kept between runs (the progress file is) and
// that messages went to standard output (on a pipe they go to standard
// error), and did not say that -unique is for word practice alone.
TEST(ManPage, StatesWhatRunsKeepAndWhereMessagesGo) {
  std::ifstream in(kManPage);
  ASSERT_TRUE(in) << kManPage;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  auto has = [&lines](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  const struct {
    const char* name;
    const char* line;
    bool present;
  } rows[] = {
      {"what is kept", "Between runs only the progress file is kept: every scored copy, and what",
       true},
      {"nothing kept", "Nothing is kept between runs.", false},
      {"messages on a pipe", "terminal, and to standard error when it is a pipe or a file (see",
       true},
      {"messages always on standard output",
       "Notices, questions and error messages go to standard output; an error", false},
      {"unique for word practice",
       "only: write every word of the file at most once; there may then be fewer", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(has(row.line), row.present) << row.line;
  }
}

// groff's own warnings catch broken macros and escapes.
TEST(ManPage, FormatsWithoutWarnings) {
  if (std::system("command -v groff >/dev/null 2>&1") != 0) GTEST_SKIP() << "groff not installed";
  testing::TempDir dir;
  const std::string command =
      "groff -t -man -ww -z '" + kManPage + "' >'" + dir.file("log") + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(dir.read("log"), "");
}

}  // namespace
}  // namespace kc
