// Black-box runs of the real binary: arguments, files and standard input
// in a fresh folder; exit code and exact streams where they are fixed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>

#include "output/output.h"
#include "support/child.h"
#include "support/testRun.h"
#include "util/utf8.h"

namespace kc {
namespace {

using testing::banner;
using testing::Outcome;
using testing::runBinary;
using testing::TempDir;

// The notice many runs print first on standard output; rows that expect it put kNotice in front of
// their message, and rows that leave it out expect it to be absent.
const std::string& kNotice = testing::kLessonNotice;
// The exact standard-output text for arguments the parser cannot place, such as two bare words or
// a bare word after a flag; both rows that use it expect exit code 1 and kNotice in front.
const std::string kCommandLine =
    "\nError processing the command line.\n\nYou may have:\n   forgotten a \"-\" before an "
    "option\n   or followed a \"-\" with a space\n   or added extra input\n   or put spaces "
    "around the \"=\"\n";

// One run of the binary in a fresh folder holding the row's files.
struct CliCase {
  // Passed to SCOPED_TRACE in each loop, so a failing expectation names its row.
  const char* name;
  // Handed to runBinary in order; a row for a bad value can put a leading or trailing space inside
  // one argument, as the negative cgLen row does.
  std::vector<std::string> args;
  // The exit code runRow expects; on a mismatch the run's standard output is printed beside the
  // failure.
  int code;
  // kByCheck (nullopt) leaves standard output to the row's check; the scoring table also skips the
  // comparison when the string is empty.
  std::optional<std::string> out;  // exact standard output, when it is fixed
  // Name to content, written into the fresh folder before the run; a name such as "sub.wav/x" is
  // how rows put a folder where the binary expects a file.
  std::map<std::string, std::string> files = {};
  // Sent to the binary's standard input; the overwrite question takes its answer from here, so ""
  // stands for end of input and "Y\n" for an answer other than "y".
  std::string input = "";
  // What a row checks beyond the streams: the files left, drawn text.
  std::function<void(const Outcome&, const TempDir&)> check = nullptr;
  // Rows that omit this field still expect banner() exactly; only the Runs table compares it,
  // after the seed line is taken out, and rows with their own check pass kByCheck.
  std::optional<std::string> err = banner();  // exact standard error, when it is fixed
};

// A stream the row's check looks at instead: drawn text, or text that
// names the binary's path.
constexpr std::nullopt_t kByCheck = std::nullopt;

// Writes the row's files into the folder, runs the binary there and checks
// the exit code; each table checks the streams and files in its own way.
Outcome runRow(const CliCase& c, TempDir& dir) {
  // The files go in before the run, because the folder is where the binary looks for them; a row's
  // lessonChars.txt therefore replaces any file the caller wrote earlier.
  for (const auto& [name, content] : c.files) dir.write(name, content);
  // One run with the folder's path and the row's standard input; the Outcome carries the exit code
  // and both streams.
  const Outcome o = runBinary(c.args, dir.path(), c.input);
  // Most refusals print their message on standard output, so it is attached to a wrong exit code
  // to show what the binary actually said.
  EXPECT_EQ(o.code, c.code) << o.out;
  return o;
}

// Each row is one run in a fresh folder: the exit code is checked first, then standard output
// exactly when given, standard error without its seed line, and last the row's own check.
TEST(Cli, Runs) {
  // Shared by the two num rows; the ordered row expects a second line after it that explains num =
  // 0.
  const std::string numMessage =
      "\nError: number of output words desired. minimum 0, maximum 5000, default 100.\n";
  // Content for a file that must come through the run unchanged; the checks read it back after the
  // binary has exited.
  const std::string sentinel = "keep me\n";
  // The lambdas capture by reference, which is why sentinel must outlive the array; they are only
  // called inside the loop below.
  const CliCase cases[] = {
      {"nothing to do",
       {},
       99,
       kNotice + std::string(kNothingToShow) +
           "To start: keyclacker -h lists the options, keyclacker -help=FILES the files, and man "
           "keyclacker is the guide.\n"},
      {"nothing to do, with an option", {"-num=5"}, 99, kNotice + std::string(kNothingToShow)},
      {"two bare words", {"a", "b"}, 1, kNotice + kCommandLine},
      {"bare word after a flag", {"-codeGroups", "true"}, 1, kNotice + kCommandLine},
      {"upper-case permute",
       {"-permute=P"},
       1,
       kNotice + "\nError: values for option <permute> are: p (pairs), t (triples), b (both).\n"},
      {"display format",
       {"-codeGroups", "-displayFormat=LF TAB"},
       77,
       kNotice + "\nError: option <displayFormat> < LF TAB > is invalid. Use: TAB, LF, LF_TAB, "
                 "TAB_LF\n"},
      {"DM bound",
       {"-codeGroups", "-delimiterNum=0:21"},
       1,
       kNotice + "\nError: DM, delimiter multiple min >= 0, max <= 20.\n"},
      {"DM format", {"-delimiterNum=x"}, 99, "\nError: invalid format for option <DM>\n"},
      {"headCopy 1 with text",
       {"-headCopy=1", "-textFile=t.txt"},
       1,
       kNotice + "\nError: option <headCopy=1> cannot be used with option <textFile> use "
                 "<inFile>.\n"},
      {"headCopy 2 without input",
       {"-codeGroups", "-headCopy=2"},
       1,
       kNotice + "\nError: option <headCopy=2> requires <inFile> or <textFile>, cannot be used "
                 "with option <CodeGroups>.\n"},
      {"inLen bound",
       {"-inLen=1:61"},
       1,
       kNotice + "\nError: max in -inLen must <= <60>, the system max.\n"},
      {"negative cgLen minimum",
       {"-cgLen= -1:3 "},
       99,
       "\nError: invalid value for option <cgLen>, min must be >= 0 <-1:3>.\n"},
      {"mixedMode 1",
       {"-mixedMode=1"},
       1,
       kNotice + "\nError: mixedMode X Where X  min=2, max=20, default 0=off.\n"},
      {"num 0", {"-codeGroups", "-num=0"}, 1, kNotice + numMessage},
      {"num too large when ordered",
       {"-ordered", "-num=5001"},
       1,
       kNotice + numMessage +
           "\n       num = 0 means, match the number of qualified matching "
           "words\n"},
      {"sufLen bound",
       {"-sufLen=0:21"},
       1,
       kNotice + "\nError: sufLen, 0 = no suffix, max number of characters is 20.\n"},
      {"mixedMode with code groups",
       {"-codeGroups", "-mixedMode=3"},
       1,
       kNotice + "\nError: mixedMode is mutually exclusive with codeGroups option.\n"},
      {"empty suffix list",
       {"-sufLen=1:3", "-sufList="},
       1,
       kNotice + "\nError: if suffix > 0, the suflist must contain characters, its empty.\n"},
      {"preLen bound",
       {"-preLen=21"},
       1,
       kNotice + "\nError: preLen, 0=no prefix, max number of characters is 20.\n"},
      {"empty prefix list",
       {"-preLen=1", "-preList="},
       1,
       kNotice + "\nError: if preLen > 0, the preList must contain characters, its empty.\n"},
      {"random alone",
       {"-codeGroups", "-random"},
       1,
       kNotice + "\nError: random requires: either preLen > 0 or sufLen > 0, or lessonList.\n"},
      {"repeat R alone",
       {"-codeGroups", "-repeat=R"},
       1,
       kNotice + "\nError: repeat (default 1) must be between 1 and 20.\n"},
      {"repeat 21",
       {"-codeGroups", "-repeat=21"},
       1,
       kNotice + "\nError: repeat (default 1) must be between 1 and 20.\n"},
      {"ordered and unique",
       {"-ordered", "-unique"},
       1,
       kNotice + "\nError: Ordered is mutually exclusive with unique and codeGroups options.\n"},
      {"must with star",
       {"-codeGroups", "-must=A*"},
       98,
       kNotice + "\nError: Invalid character <*>, in option <must>.\nOnly used in delimiter "
                 "option, as a special case delay for LCWO users.\n"},
      {"delimiter minimum without strings",
       {"-codeGroups", "-delimiterNum=1"},
       77,
       kNotice + "\nError: option <delimiterNum> needs at least one string in option "
                 "<delimiter>.\n"},
      // With review set, delimiters asked for but not given were dropped silently.
      {"delimiter minimum without strings, with review",
       {"-codeGroups", "-review", "-delimiterNum=1"},
       77,
       kNotice + "\nError: option <delimiterNum> needs at least one string in option "
                 "<delimiter>.\n"},
      {"delimiter range without strings, review alone",
       {"-review", "-delimiterNum=1:1", "-delimiter=||"},
       77,
       kNotice + "\nError: option <delimiterNum> needs at least one string in option "
                 "<delimiter>.\n"},
      {"missing prosign file",
       {"-codeGroups", "-prosignFile=none.txt"},
       1,
       kNotice + "\nNo such file or directory File name <none.txt>.\n"},
      {"prosign file is a folder",
       {"-codeGroups", "-prosignFile=."},
       1,
       kNotice + "\nIs a directory File name <.>.\n"},
      {"lesson error", {"-lesson=x"}, 1, kNotice + "Error: lesson must be a positive integer.\n"},
      // A folder named lessonChars.txt was read as an empty lesson file.
      {"lesson file is a folder",
       {"-lesson=42"},
       1,
       kNotice + "Error: lessonMax (41) out of range(41)\nThe lessons are 1 to 41, the built-in "
                 "order.\n",
       {{"lessonChars.txt/x", "KM"}}},
      // A byte-order mark became a lesson character, lost the first
      // prosign, and glued itself to the first word.
      {"byte-order mark in the lesson file",
       {"-lesson=3"},
       1,
       "Error: lessonMax (2) out of range(2)\nThe lessons are 1 to 2, the characters of "
       "lessonChars.txt.\n",
       {{"lessonChars.txt", "\xEF\xBB\xBFkm"}}},
      {"byte-order mark in a word file",
       {"-inFile=w.txt", "-lesson=0:0", "-num=1"},
       0,
       kNotice + "CAT \n",
       {{"w.txt",
         "\xEF\xBB\xBF"
         "cat"}}},
      {"byte-order mark in a text file",
       {"-textFile=t.txt", "-lesson=0:0", "-num=1"},
       0,
       kNotice + "CAT \n",
       {{"t.txt",
         "\xEF\xBB\xBF"
         "cat"}}},
      {"call signs refused for all lessons",
       {"-callSigns"},
       2,
       kNotice + "\nError: to use callSigns, the lesson # must be greater than <23> letters and "
                 "digits, your's does not.\n       lesson <0> characters are: "
                 "<KMURESNAPTLWI.JZ<BT>FOY,VG5/Q92H38B?47C1D60X>\nCall signs need one lesson "
                 "number, from 24 (the first lesson with a letter and a digit) to 41.\n"},
      // Words with typographic quotes, as in most e-books, were lost.
      {"typographic quotes",
       {"-textFile=t.txt", "-lesson=0:0", "-ordered", "-num=0"},
       0,
       kNotice + "DONT IT IS WORD \n",
       {{"t.txt", "don\u2019t \u2018it\u2019s\u2019 \u201Cword\u201D"}}},
      // A-C-E read as A-C: the second range lost its last character.
      {"chained ranges",
       {"-codeGroups", "-must=a-c-e^"},
       99,
       kNotice + "\nError: Invalid entry in string <ABCDE^> for option <must>.\n"},
      // +-3 was read as -3.
      {"two signs in a range", {"-cgLen=+-3"}, 99, "\nError: invalid format for option <cgLen>\n"},
      {"two signs in a lesson",
       {"-lesson=+-1:3"},
       1,
       kNotice + "Error: lessonMin must be a positive integer.\n"},
      {"same as inFile",
       {"-inFile=w.txt", "-outFile=w.txt"},
       1,
       kNotice + "\nError: -outFile can't equal -inFile, or the input file would be over "
                 "written.\n",
       {{"w.txt", sentinel}},
       "y",
       [&](const Outcome&, const TempDir& d) { EXPECT_EQ(d.read("w.txt"), sentinel); }},
      {"same file by another path",
       {"-codeGroups", "-prosignFile=p.txt", "-outFile=./p.txt"},
       1,
       kNotice + "\nError: -outFile can't equal -prosignFile, or the input file would be over "
                 "written.\n",
       {{"p.txt", sentinel}},
       "y",
       [&](const Outcome&, const TempDir& d) { EXPECT_EQ(d.read("p.txt"), sentinel); }},
      {"lesson file",
       {"-codeGroups", "-outFile=lessonChars.txt"},
       1,
       "\nError: -outFile can't equal lessonChars.txt, or the input file would be over "
       "written.\n",
       {{"lessonChars.txt", "KMR"}},
       "y",
       [&](const Outcome&, const TempDir& d) { EXPECT_EQ(d.read("lessonChars.txt"), "KMR"); }},
      {"overwrite declined with Y",
       {"-codeGroups", "-outFile=o.txt"},
       0,
       kNotice + "\nWarning: file: <o.txt> exists!\n\nEnter \"y\" to overwrite it: \nNo change.\n",
       {{"o.txt", sentinel}},
       "Y\n",
       [&](const Outcome&, const TempDir& d) { EXPECT_EQ(d.read("o.txt"), sentinel); }},
      {"overwrite at end of input",
       {"-codeGroups", "-outFile=o.txt"},
       0,
       kNotice + "\nWarning: file: <o.txt> exists!\n\nEnter \"y\" to overwrite it: \nNo change.\n",
       {{"o.txt", sentinel}},
       "",
       [&](const Outcome&, const TempDir& d) { EXPECT_EQ(d.read("o.txt"), sentinel); }},
      {"failed check before the question keeps the file",
       {"-codeGroups", "-repeat=21", "-outFile=o.txt"},
       1,
       kNotice + "\nError: repeat (default 1) must be between 1 and 20.\n",
       {{"o.txt", sentinel}},
       "y\n",
       [&](const Outcome&, const TempDir& d) { EXPECT_EQ(d.read("o.txt"), sentinel); }},
      {"overwrite accepted",
       {"-codeGroups", "-num=3", "-lesson=2", "-outFile=o.txt"},
       0,
       kNotice + "\nWarning: file: <o.txt> exists!\n\nEnter \"y\" to overwrite it: \nWriting "
                 "file: o.txt\n",
       {{"o.txt", sentinel}},
       "y\n",
       [](const Outcome&, const TempDir& d) {
         // With -lesson=2 the pool is K and M: three groups of five characters, each followed by a
         // space, make 3 × 6 = 18 bytes.
         const std::string text = d.read("o.txt");
         EXPECT_EQ(text.size(), 18u) << text;
         // Nothing but K, M and spaces: the new text replaced the sentinel entirely instead of
         // being added to it.
         EXPECT_EQ(text.find_first_not_of("KM "), std::string::npos) << text;
       }},
      {"folder missing",
       {"-codeGroups", "-outFile=no/such/o.txt"},
       9,
       kNotice + "No such file or directory\nCan't create <no/such/o.txt>: No such file or "
                 "directory (the folder <no/such> does not exist).\n",
       {},
       "",
       [](const Outcome&, const TempDir& d) { EXPECT_FALSE(d.exists("no")); }},
      // A folder was offered for overwriting, and "y" then failed to open it.
      {"output file is a folder",
       {"-codeGroups", "-outFile=."},
       9,
       kNotice + "\nError: -outFile <.> is a folder, not a file.\n",
       {{"a.txt", sentinel}},
       "y\n",
       [&](const Outcome&, const TempDir& d) {
         // The folder must hold only the row's own file, so the refused run created nothing beside
         // it.
         EXPECT_EQ(testing::folderNames(d.path()), std::vector<std::string>{"a.txt"});
       }},
      {"path under a regular file",
       {"-codeGroups", "-outFile=f.txt/o.txt"},
       9,
       kNotice + "Not a directory\nCan't create <f.txt/o.txt>: Not a directory.\n",
       {{"f.txt", sentinel}},
       "y\n",
       [&](const Outcome&, const TempDir& d) { EXPECT_EQ(d.read("f.txt"), sentinel); }},
      {"full device",
       {"-codeGroups", "-outFile=/dev/full"},
       9,
       kNotice + "\nWarning: file: </dev/full> exists!\n\nEnter \"y\" to overwrite it: \nWriting "
                 "file: /dev/full\nNo space left on device\nCan't write </dev/full>: No space "
                 "left on device.\n",
       {},
       "y\n"},
      {"zero written as slashed zero",
       {"-codeGroups", "-num=2", "-cgLen=3", "-outFile=o.txt"},
       0,
       "\nWriting file: o.txt\n",
       {{"lessonChars.txt", "0"}},
       "",
       [](const Outcome&, const TempDir& d) { EXPECT_EQ(d.read("o.txt"), "ØØØ ØØØ "); }},
      {"pool shares",
       {"-codeGroups", "-num=2", "-cgLen=5:5"},
       0,
       kByCheck,
       {{"lessonChars.txt", "ABC"}},
       "",
       [](const Outcome& o, const TempDir&) {
         // Tallies the characters of the last line of standard output, skipping spaces, so the
         // notice lines before it do not count.
         std::map<char, int> counts;
         for (char ch : testing::lastLine(o.out))
           if (ch != ' ') ++counts[ch];
         // Two groups of five from the pool ABC make ten characters, which the pool shares as 4, 3
         // and 3, with the extra one going to A.
         EXPECT_EQ(counts, (std::map<char, int>{{'A', 4}, {'B', 3}, {'C', 3}}));
       }},
      {"lesson selection and lines",
       {"-codeGroups", "-lesson=10", "-num=50"},
       0,
       kByCheck,
       {},
       "",
       [](const Outcome& o, const TempDir&) {
         // The output must begin with the notice; ASSERT stops here, so substr below never gets a
         // start past the end of a shorter output.
         ASSERT_EQ(o.out.rfind(kNotice, 0), 0u);
         const std::string text = o.out.substr(kNotice.size());
         const auto groups = splitFields(text);
         // The fifty groups that -num=50 asks for, and nothing else between the notice and the
         // end.
         EXPECT_EQ(groups.size(), 50u);
         for (const auto& g : groups) {
           // Each group has five characters, all from the first ten characters of the built-in
           // order, KMURESNAPT, which lesson 10 covers.
           EXPECT_EQ(g.size(), 5u);
           EXPECT_EQ(g.find_first_not_of("KMURESNAPT"), std::string::npos) << g;
         }
         // Twelve groups a line: 71 characters, then the break.
         EXPECT_EQ(text.find('\n'), 71u);
       }},
      {"prosigns and pause",
       {"-codeGroups", "-num=5", "-cgLen=2", "-delimiter=*|<AR>", "-delimiterNum=2"},
       0,
       kByCheck,
       {{"lessonChars.txt", "=+"}},
       "",
       [](const Outcome& o, const TempDir&) {
         // Five groups of two prosigns, each followed by two delimiters.
         size_t items = 0;
         // Each position found counts once and the search resumes one byte past it; every prosign
         // begins with "<" and the pause with "|", so this counts items rather than characters.
         for (size_t at = 0; (at = o.out.find_first_of("<|", at)) != std::string::npos; ++at)
           ++items;
         // Five groups, each of two prosigns followed by two delimiters: 5 × (2 + 2) = 20 items.
         EXPECT_EQ(items, 20u) << o.out;
         // The delimiter "*" shows as the pause |S250 and "<AR>" as itself, each as its own token,
         // while a group joins two prosigns drawn from the lesson characters "=" and "+", shown as
         // <BT> and <AR>.
         for (const auto& token : splitFields(o.out)) {
           EXPECT_TRUE(token == "|S250" || token == "<AR>" || token == "<BT><BT>" ||
                       token == "<BT><AR>" || token == "<AR><BT>" || token == "<AR><AR>")
               << token;
         }
       }},
      {"file prosign drawn whole",
       {"-codeGroups", "-num=20", "-cgLen=3", "-prosignFile=p.txt", "-must=E", "-cc"},
       0,
       kByCheck,
       {{"lessonChars.txt", "QY"}, {"p.txt", "<SK>\n^AR\n"}},
       "",
       [](const Outcome& o, const TempDir&) {
         // Twenty groups, as -num asks; a file prosign drawn whole does not add a group.
         EXPECT_EQ(splitFields(o.out).size(), 20u) << o.out;
         // g is a copy, so replacing each file prosign by one "*" leaves the output untouched; a
         // group drawn whole then counts exactly three characters.
         for (std::string g : splitFields(o.out)) {
           for (const char* p : {"<SK>", "^AR"})
             for (size_t at; (at = g.find(p)) != std::string::npos;)
               g.replace(at, std::strlen(p), "*");
           EXPECT_EQ(countChars(g), 3u) << g;
           // Anything left must be a lesson character, the must character E, or a placeholder for
           // a file prosign.
           EXPECT_EQ(g.find_first_not_of("QYE*"), std::string::npos) << g;
         }
       }},
      // A byte-order mark lost the first prosign of the file.
      {"byte-order mark in a prosign file",
       {"-codeGroups", "-num=5", "-cgLen=1", "-prosignFile=p.txt"},
       0,
       kByCheck,
       {{"lessonChars.txt", "A"}, {"p.txt", "\xEF\xBB\xBF<SK>\n"}},
       "",
       [](const Outcome& o, const TempDir&) {
         // The pool is A <SK> A <SK> A, drawn whole.
         std::map<std::string, int> counts;
         // One-character groups are whole pool items, so counting groups counts draws: the mark
         // must add no item of its own and must not become part of <SK>.
         for (const auto& group : splitFields(o.out)) ++counts[group];
         EXPECT_EQ(counts, (std::map<std::string, int>{{"A", 3}, {"<SK>", 2}}));
       }},
      {"dash h",
       {"-h"},
       0,
       kByCheck,
       {},
       "",
       [](const Outcome& o, const TempDir&) {
         // Help goes to standard output; standard error must start with the banner followed by the
         // -MMR line, and its rest is not fixed, hence kByCheck for err.
         EXPECT_EQ(o.out.rfind("Usage of ", 0), 0u);
         EXPECT_EQ(o.err.rfind(banner() + "  -MMR\n", 0), 0u);
       },
       kByCheck},
      {"parser refusal",
       {"-num=abc"},
       2,
       kByCheck,
       {},
       "",
       [](const Outcome& o, const TempDir&) {
         // rfind from position 0 tests a prefix: the banner, the parser's own refusal and the -MMR
         // line, with any text after them allowed.
         EXPECT_EQ(o.err.rfind(banner() + "invalid value \"abc\" for flag -num: parse error\n  "
                                          "-MMR\n",
                               0),
                   0u);
         // Everything after the first ":\n" of standard output must be exactly the hint, so the
         // usage text printed before it may change without breaking the row.
         EXPECT_EQ(o.out.substr(o.out.find(":\n") + 2),
                   "\nIf above was NOT from -help, scroll to the top for more details.\nUsually: "
                   "a misspelling, missing \"-\", missing space before \"-\", illegal space "
                   "after \"-\", unmatched \".");
       },
       kByCheck},
  };
  // A fresh TempDir for each row, so files written by one row never reach the next.
  for (const CliCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const Outcome o = runRow(c, dir);
    // A row with kByCheck skips this comparison and relies on its check.
    if (c.out) {
      EXPECT_EQ(o.out, *c.out);
    }
    if (c.err) {
      // A run that reaches its generator shows the seed it drew from the
      // clock; which seed that is, is not the row's business.
      EXPECT_EQ(testing::withoutSeedLine(o.err), *c.err);
    }
    // The check runs last, while the row's folder still exists, so it can read the files the run
    // left.
    if (c.check) c.check(o, dir);
  }
}

// Internal prosign codes used to lie in the private-use planes, so a
// character from there was written as a file prosign or a send prosign.
// Now such a character is written as itself, and the prosigns still are.
TEST(Cli, PrivateUseCharactersStayThemselves) {
  // Each private-use character is written as four raw UTF-8 bytes, so the binary gets the
  // character itself in files and arguments.
  const std::string first = "\xF3\xB0\x80\x80";   // U+F0000
  const std::string second = "\xF4\x80\x80\x80";  // U+100000
  const std::string last = "\xF4\x8F\xBF\xBF";    // U+10FFFF
  // For each part, the number of times it occurs in text, in the order given; the search resumes
  // one byte past each hit, so overlapping hits would count too.
  const auto counts = [](const std::string& text, std::vector<std::string> parts) {
    std::vector<size_t> n;
    for (const std::string& part : parts) {
      size_t count = 0;
      for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
      n.push_back(count);
    }
    return n;
  };
  // The "" given for standard output is never compared here: the loop below only calls the check,
  // so every row of this table needs one.
  const CliCase cases[] = {
      {"lesson characters beside file prosigns",
       {"-codeGroups", "-num=4", "-cgLen=1", "-prosignFile=p.txt"},
       0,
       "",
       {{"lessonChars.txt", first + second}, {"p.txt", "<SK>\n<AR>\n"}},
       "",
       [&](const Outcome& o, const TempDir&) {
         // Four one-character groups from a pool of two lesson characters and two file prosigns:
         // each item is expected exactly once.
         EXPECT_EQ(counts(o.out, {first, second, "<SK>", "<AR>"}),
                   (std::vector<size_t>{1, 1, 1, 1}))
             << o.out;
       }},
      {"must beside file prosigns",
       {"-codeGroups", "-num=30", "-cgLen=1", "-prosignFile=p.txt", "-must=" + first},
       0,
       "",
       {{"lessonChars.txt", "K"}, {"p.txt", "<SK>\n"}},
       "",
       [&](const Outcome& o, const TempDir&) {
         // With must set to the first private-use character, all 30 groups hold it and none holds
         // <SK>, so the character is not read as that prosign.
         EXPECT_EQ(counts(o.out, {first, "<SK>"}), (std::vector<size_t>{30, 0})) << o.out;
       }},
      {"permutations beside file prosigns",
       {"-permute=p", "-num=9", "-prosignFile=p.txt"},
       0,
       "",
       {{"lessonChars.txt", first + last}, {"p.txt", "<SK>\n"}},
       "",
       [&](const Outcome& o, const TempDir&) {
         // Erasing every occurrence of the three items must leave nothing, so each pair is made of
         // these items only.
         for (const std::string& pair : splitFields(o.out)) {
           std::string rest = pair;
           for (const std::string& part : {first, last, std::string("<SK>")})
             for (size_t at; (at = rest.find(part)) != std::string::npos;)
               rest.erase(at, part.size());
           EXPECT_EQ(rest, "") << pair;
         }
         // Three items give 3 × 3 = 9 ordered pairs, doubles included, for -num=9; each item is
         // first in 3 and second in 3, so it appears 6 times.
         EXPECT_EQ(counts(o.out, {first, last, "<SK>"}), (std::vector<size_t>{6, 6, 6})) << o.out;
       }},
      {"send string beside typed prosigns",
       {"-send=0", "-num=4", "-cgLen=1", first + second + "<AR>^SK"},
       0,
       "",
       {},
       "",
       [&](const Outcome& o, const TempDir&) {
         // The send string holds two characters and two typed prosigns; in four one-character
         // groups each is expected once, and ^SK stays as typed.
         EXPECT_EQ(counts(o.out, {first, second, "<AR>", "^SK"}), (std::vector<size_t>{1, 1, 1, 1}))
             << o.out;
       }},
  };
  for (const CliCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const Outcome o = runRow(c, dir);
    c.check(o, dir);
  }
}

// Audio options: every bad value ends with its message and exit code and
// leaves no file; a good run writes audio a real decoder reads back.
TEST(Cli, AudioOptions) {
  // Written as lessonChars.txt before each row; after the run the loop checks that the file still
  // holds it, unless the row supplied its own.
  const std::string lesson = "KMURESNAPTLWI";
  // These rows give no err, and this loop never looks at standard error; the two rows that care
  // about it check it themselves.
  const CliCase cases[] = {
      {"wpm 0",
       {"-codeGroups", "-wpm=0", "-audio=a.wav"},
       1,
       "\nError: wpm, the character speed in words per minute, must be from 5 to 100 (default "
       "20).\n"},
      {"farnsworth above wpm",
       {"-codeGroups", "-wpm=15", "-farnsworth=16", "-audio=a.wav"},
       1,
       "\nError: farnsworth, the effective speed, must be from 1 to the character speed "
       "-wpm=15 (0, the default, keys at -wpm).\n"},
      {"tone 5",
       {"-codeGroups", "-tone=5", "-audio=a.wav"},
       1,
       "\nError: tone must be from 100 to 3000 Hz (default 600).\n"},
      {"minutes -1",
       {"-codeGroups", "-minutes=-1"},
       1,
       "\nError: minutes must be from 1 to 600 (0, the default, makes no cut).\n"},
      {"seed not a number",
       {"-codeGroups", "-seed=12x"},
       1,
       "\nError: seed <12x> must be a whole number from 0 to 18446744073709551615.\n"},
      // A byte that is not UTF-8 was written raw, garbling the terminal.
      {"seed with a byte that is not UTF-8",
       {"-codeGroups", "-seed=1\xff"},
       1,
       "\nError: seed <1\\xff> must be a whole number from 0 to 18446744073709551615.\n"},
      {"tutor with a byte that is not UTF-8",
       {"-codeGroups",
        "-tutor=\xff"
        "a"},
       77,
       "\nError: option <tutor> has no profile <\\xffa>. The profiles are: ebook2cw, lcwo, cw, "
       "morse, plain.\n"},
      {"unknown ending",
       {"-codeGroups", "-audio=a.aiff"},
       1,
       "\nError: the audio file <a.aiff> must end in .wav, .flac, .ogg, .opus or .mp3.\n"},
      {"missing folder",
       {"-codeGroups", "-audio=none/a.wav"},
       9,
       "\nError: can't write the audio file <none/a.wav>: No such file or directory.\n"},
      // A folder was found out only once the whole text and its audio were made.
      {"audio is a folder",
       {"-codeGroups", "-audio=sub.wav"},
       9,
       "\nError: -audio <sub.wav> is a folder, not a file.\n",
       {{"sub.wav/x", ""}}},
      {"audio over the output file",
       {"-codeGroups", "-outFile=a.wav", "-audio=./a.wav"},
       1,
       "\nError: -audio can't equal -outFile, or that file would be over written.\n"},
      // An option file that named itself as the audio, and another file as
      // optFile, was overwritten with the sound while being read.
      {"audio over the option file read",
       {"o.wav"},
       1,
       kByCheck,
       {{"o.wav", "-codeGroups\n-num=3\n-optFile=other.wav\n-audio=o.wav\n"}},
       "",
       [](const Outcome& o, const TempDir& d) {
         // The message is searched for anywhere in standard output, since the rest of the output
         // is not fixed.
         EXPECT_NE(o.out.find("\nError: -audio can't equal -optFile, or that file would be over "
                              "written.\n"),
                   std::string::npos)
             << o.out;
         // The option file that named itself as the audio must be unchanged byte for byte.
         EXPECT_EQ(d.read("o.wav"), "-codeGroups\n-num=3\n-optFile=other.wav\n-audio=o.wav\n");
       }},
      {"audio over the lesson file",
       {"-codeGroups", "-audio=lessonChars.txt"},
       1,
       "\nError: the audio file <lessonChars.txt> must end in .wav, .flac, .ogg, .opus or "
       ".mp3.\n"},
      {"unkeyable character",
       {"-codeGroups", "-lesson=3", "-audio=a.wav"},
       1,
       "\nError: no Morse code for <€> in the practice text, so it can't be keyed as audio. "
       "Leave these characters out of the lists and files the text is made from.\n",
       {{"lessonChars.txt", "KM€"}}},
      // The audio keyed "#" as the prosign HH and "[" as SK, where sending
      // practice shows the characters themselves, which have no Morse code.
      {"sending practice: characters with no Morse code",
       {"-send=0", "-num=1", "-cgLen=6:6", "-seed=1", "-audio=a.wav", "#[]{}%"},
       1,
       "\nError: no Morse code for <} [ % # ] {> in the practice text, so it can't be keyed as "
       "audio. "
       "Leave these characters out of the string of characters to send.\n"},
      {"sending practice played: no Morse code",
       {"-send=0", "-play", "#"},
       1,
       "\nError: no Morse code for <#> in the practice text, so it can't be keyed as audio. "
       "Leave these characters out of the string of characters to send.\n"},
      // The tutor check read "#" as <HH> and named that.
      {"sending practice: the tutor names the character shown",
       {"-send=0", "-tutor=morse", "-audio=a.wav", "(#"},
       77,
       "\nError: the tutor <morse> cannot key these characters of the practice: #\nLeave them "
       "out of the lists, or choose another tutor: ebook2cw, lcwo, cw, morse, plain.\n"},
      // Nothing to key replaced the old audio with a file of silence.
      {"empty text keeps the old audio",
       {"-inFile=empty.txt", "-ordered", "-seed=1", "-audio=x.wav"},
       0,
       "\nWarning: file: <x.wav> exists!\n\nEnter \"y\" to overwrite it: \n",
       {{"x.wav", "old sound"}, {"empty.txt", ""}},
       "y\n",
       [](const Outcome& o, const TempDir& d) {
         // The old audio stays, and standard error must be exactly the banner with seed 1 followed
         // by the note, seed line included.
         EXPECT_EQ(d.read("x.wav"), "old sound");
         EXPECT_EQ(o.err, testing::bannerWithSeed(1) +
                              "Note: the practice text has nothing to key, so no audio was "
                              "written; <x.wav> is left as it was.\n");
       }},
      {"text with nothing to key keeps the old audio",
       {"-codeGroups", "-cgLen=0:0", "-num=3", "-seed=1", "-audio=x.wav"},
       0,
       "\nWarning: file: <x.wav> exists!\n\nEnter \"y\" to overwrite it:   \n",
       {{"x.wav", "old sound"}},
       "y\n",
       [](const Outcome& o, const TempDir& d) {
         // Three empty groups print as the three spaces after the question; with nothing to key,
         // the old audio stays and the same note appears.
         EXPECT_EQ(d.read("x.wav"), "old sound");
         EXPECT_EQ(o.err, testing::bannerWithSeed(1) +
                              "Note: the practice text has nothing to key, so no audio was "
                              "written; <x.wav> is left as it was.\n");
       }},
  };
  // Each row runs in a fresh folder that already holds the default lesson file.
  for (const CliCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // Written before runRow, so a row's own lessonChars.txt entry, written during runRow, replaces
    // it.
    dir.write("lessonChars.txt", lesson);
    const Outcome o = runRow(c, dir);
    if (c.out) {
      EXPECT_EQ(o.out, *c.out);
    }
    // The check runs before the shared checks below, so a row's own failure is reported first.
    if (c.check) c.check(o, dir);
    // Every row that names a.wav is refused and the rows that succeed use x.wav, so a.wav must
    // never exist after any of them.
    EXPECT_FALSE(dir.exists("a.wav"));
    // The lesson file must be untouched, including by the row that names it as the audio.
    EXPECT_EQ(dir.read("lessonChars.txt"),
              c.files.count("lessonChars.txt") ? c.files.at("lessonChars.txt") : lesson);
  }
}

// The same seed, options and files give byte-identical text and audio, in
// every mode; the seed shows on standard error.
TEST(Cli, SameSeedSameTextAndAudio) {
  // Lesson 40 holds letters and digits, which call signs need; review
  // drills every character of its lessons, and at lesson 40 that is most of
  // an hour of sound.
  const std::vector<std::vector<std::string>> modes = {
      {"-codeGroups", "-lesson=40"},
      {"-inFile=words.txt", "-lesson=40"},
      {"-textFile=words.txt", "-lesson=40"},
      {"-callSigns", "-lesson=40"},
      {"-permute=p", "-lesson=40"},
      {"-review", "-lesson=6"},
      {"-send=12", "-lesson=40"},
      {"-lessonList", "-lesson=40"},
      {"-codeGroups", "-lesson=40", "-prosignFile=p.txt", "-cc", "-favorLast"},
      {"-inFile=words.txt", "-lesson=40", "-prosignFile=p.txt", "-mixedMode=3", "-repeat=R2"},
  };
  // Each mode runs twice, in separate folders holding the same files; the second run must match
  // the first byte for byte.
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode[0]);
    std::vector<std::string> args = mode;
    // Arguments common to all modes: twelve items, a fixed seed and an audio file, so both text
    // and sound are compared.
    args.insert(args.end(), {"-num=12", "-seed=3141592653", "-audio=a.wav"});
    std::string firstText, firstAudio;
    for (int run = 0; run < 2; ++run) {
      TempDir dir;
      dir.write("words.txt",
                "the quick brown fox jumps over the lazy dog and some more words here\n");
      // Only the modes that name it with -prosignFile read p.txt; the others ignore it.
      dir.write("p.txt", "<BT>\n^SK\n");
      const Outcome o = runBinary(args, dir.path(), "");
      ASSERT_EQ(o.code, 0) << o.out;
      // The seed must be printed on standard error on its own line, exactly as given.
      EXPECT_NE(o.err.find("\nseed 3141592653\n"), std::string::npos) << o.err;
      if (run == 0) {
        firstText = o.out;
        firstAudio = dir.read("a.wav");
        // More than a bare 44-byte WAV header, so the audio really holds sound.
        EXPECT_GT(firstAudio.size(), 44u);
      } else {
        // The second run's text and audio must equal what the first run produced.
        EXPECT_EQ(o.out, firstText);
        EXPECT_EQ(dir.read("a.wav"), firstAudio);
      }
    }
  }
}

// A real decoder reads the program's own audio back as the text it printed.
TEST(Cli, MultimonReadsTheAudioBack) {
  // command -v fails for a missing tool, so the test is skipped rather than failed when either is
  // absent.
  if (std::system("command -v multimon-ng >/dev/null 2>&1 && command -v sox >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "multimon-ng or sox is not installed (make deps installs both)";
  // Three character speeds, so decoding is tried at more than one timing.
  for (const char* wpm : {"15", "20", "25"}) {
    for (const std::vector<std::string>& mode :
         std::vector<std::vector<std::string>>{{"-codeGroups"}, {"-inFile=words.txt"}}) {
      SCOPED_TRACE(std::string(mode[0]) + " at " + wpm);
      TempDir dir;
      // All 26 letters, so every word of the pangram in words.txt can qualify in the word file
      // mode.
      dir.write("lessonChars.txt", "KMURESNAPTLWIJZFOYVGQHBCDX");
      dir.write("words.txt", "the quick brown fox jumps over the lazy dog\n");
      std::vector<std::string> args = mode;
      args.insert(args.end(), {"-num=12", "-seed=7", std::string("-wpm=") + wpm, "-audio=a.wav"});
      const Outcome o = runBinary(args, dir.path(), "");
      ASSERT_EQ(o.code, 0) << o.out;
      // Trailing spaces and line breaks are dropped and inner line breaks become spaces, so the
      // printed text becomes the single line the decoder is compared against.
      std::string text = o.out;
      while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
      for (char& c : text)
        if (c == '\n') c = ' ';
      // sox turns a.wav into raw signed 16-bit mono samples at 22050 Hz on a pipe, and multimon-ng
      // decodes them as Morse; the standard error of both tools is discarded.
      FILE* pipe = popen(("cd '" + dir.path() +
                          "' && sox a.wav -t raw -r 22050 -e signed -b 16 -c 1 - 2>/dev/null | "
                          "multimon-ng -t raw -a MORSE_CW -q - 2>/dev/null")
                             .c_str(),
                         "r");
      ASSERT_NE(pipe, nullptr);
      std::string read;
      char buffer[4096];
      while (const size_t n = fread(buffer, 1, sizeof buffer, pipe)) read.append(buffer, n);
      pclose(pipe);
      // The decoder's output is the text followed by a space and a line break.
      EXPECT_EQ(read, text + " \n");
    }
  }
}

}  // namespace
}  // namespace kc

namespace kc {
namespace {

// The report of a copy of "KM" that is right, before its last line.
const std::string kRightReport =
    "Key key.txt.\n\nKey and copy, item by item (x wrong, - missing, + extra, ~ swapped):\n\n"
    "key   KM\ncopy  KM\n\nRight: 2 of 2 characters sent (100.0 %).\n"
    "Accuracy: 1 - (wrong + missing + extra) / sent = 1 - (0 + 0 + 0) / 2 = 100.0 %.\n\n"
    "Character  Sent  Right  Accuracy  Taken for\nK             1      1   100.0 %\n"
    "M             1      1   100.0 %\n\nVerdict: 100.0 %, ready for the next lesson.\n\n";

// The effective speed may equal the character speed and may be 1: both
// ends of its range key audio.
TEST(Cli, FarnsworthAcceptsBothEndsOfItsRange) {
  // A row's name and the speed options it adds to the shared arguments.
  struct Row {
    const char* name;
    std::vector<std::string> speeds;
  };
  const Row rows[] = {
      {.name = "equal to wpm", .speeds = {"-wpm=15", "-farnsworth=15"}},
      {.name = "1", .speeds = {"-wpm=5", "-farnsworth=1"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    // One one-character group of lesson 1 keeps each run short while still keying audio.
    std::vector<std::string> args = {"-codeGroups", "-num=1", "-cgLen=1", "-lesson=1",
                                     "-audio=a.wav"};
    args.insert(args.end(), row.speeds.begin(), row.speeds.end());
    const Outcome o = runBinary(args, dir.path());
    EXPECT_EQ(o.code, 0) << o.out;
    // The audio exists only if both speeds passed the range check and the text was keyed.
    EXPECT_TRUE(dir.exists("a.wav"));
  }
}

// Unlike the Runs table, the loop below compares standard output only for a non-empty string, so a
// row with "" leaves it to its check.
TEST(Cli, ScoringAndProgress) {
  // Text that is not a progress database; the rows that use it check that it comes back unchanged.
  const std::string notADb = "KM notes, not a database\n";
  const CliCase cases[] = {
      {"score without key",
       {"-score=copy.txt"},
       1,
       kNotice + "\nError: option <score> needs <key>, the practice text the copy was made "
                 "from.\n"},
      {"key without score",
       {"-key=key.txt", "-codeGroups"},
       1,
       kNotice + "\nError: option <key> is only used with <score>, the copy to score.\n"},
      // The output file was asked about, announced as written and left as
      // it was, with exit 0.
      {"a score writes no output file",
       {"-score=copy.txt", "-key=key.txt", "-noLog", "-outFile=o.txt"},
       1,
       kNotice + "\nError: option <score> prints its report on the screen and writes no "
                 "<outFile>; leave out <outFile>, or redirect the report: > file.\n",
       {{"key.txt", "KM\n"}, {"copy.txt", "km"}, {"o.txt", "mine\n"}},
       "y\n",
       [](const Outcome&, const TempDir& d) { EXPECT_EQ(d.read("o.txt"), "mine\n"); }},
      {"progress writes no output file",
       {"-progress", "-progressFile=p.db", "-outFile=o.txt"},
       1,
       kNotice + "\nError: option <progress> prints its report on the screen and writes no "
                 "<outFile>; leave out <outFile>, or redirect the report: > file.\n",
       {},
       "y\n",
       [](const Outcome&, const TempDir& d) {
         // The refused run created neither the output file nor the progress database.
         EXPECT_FALSE(d.exists("o.txt"));
         EXPECT_FALSE(d.exists("p.db"));
       }},
      {"right copy, nothing recorded",
       {"-score=copy.txt", "-key=key.txt", "-noLog"},
       0,
       kNotice + kRightReport + "Not recorded (noLog).\n",
       {{"key.txt", "KM\n"}, {"copy.txt", "km"}},
       "",
       [](const Outcome&, const TempDir& d) { EXPECT_FALSE(d.exists("p.db")); }},
      {"right copy recorded",
       {"-score=copy.txt", "-key=key.txt", "-progressFile=p.db"},
       0,
       kNotice + kRightReport + "Recorded as session 1 in p.db.\n",
       {{"key.txt", "KM\n"}, {"copy.txt", "km"}},
       "",
       [](const Outcome&, const TempDir& d) {
         // A second run reads the database that the scoring run just wrote, in the same folder.
         const Outcome view = runBinary({"-progress", "-progressFile=p.db"}, d.path());
         EXPECT_EQ(view.code, 0);
         // One recorded session appears as a single bar in the accuracy line.
         EXPECT_NE(view.out.find("Accuracy of the last 1 session: █\n"), std::string::npos)
             << view.out;
       }},
      {"missing copy",
       {"-score=copy.txt", "-key=key.txt", "-noLog"},
       3,
       kNotice + "\nError: the copy copy.txt cannot be read: No such file or directory.\n",
       {{"key.txt", "KM"}}},
      {"empty key",
       {"-score=copy.txt", "-key=key.txt", "-noLog"},
       3,
       kNotice + "\nError: the key key.txt holds no characters to score.\n",
       {{"key.txt", "\n"}, {"copy.txt", "KM"}}},
      {"binary copy",
       {"-score=copy.txt", "-key=key.txt", "-noLog"},
       3,
       kNotice + "\nError: the copy copy.txt is not text (a control byte at line 1, column 2): "
                 "is it a binary file?\n",
       {{"key.txt", "KM"}, {"copy.txt", std::string("K\0M", 3)}}},
      {"copy not UTF-8",
       {"-score=copy.txt", "-key=key.txt", "-noLog"},
       3,
       kNotice + "\nError: the copy copy.txt is not UTF-8 text (an invalid byte at line 1, "
                 "column 2). Save it as UTF-8 and try again.\n",
       {{"key.txt", "KM"}, {"copy.txt", "K\xFFM"}}},
      {"enormous key",
       {"-score=copy.txt", "-key=key.txt", "-noLog"},
       3,
       kNotice + "\nError: the key key.txt is larger than 16 MB: is it the right file?\n",
       {{"key.txt", std::string((16 << 20) + 1, 'E')}, {"copy.txt", "KM"}}},
      {"nothing in common",
       {"-score=copy.txt", "-key=key.txt", "-noLog"},
       0,
       "",
       {{"key.txt", "KMR"}, {"copy.txt", "123"}},
       "",
       [](const Outcome& o, const TempDir&) {
         // No character of the copy matches the key, so 0 of the 3 sent are right, and the run
         // still exits with 0.
         EXPECT_NE(o.out.find("Right: 0 of 3 characters sent (0.0 %).\n"), std::string::npos)
             << o.out;
       }},
      {"progress file not a database",
       {"-score=copy.txt", "-key=key.txt", "-progressFile=p.db"},
       4,
       kNotice + kRightReport +
           "\nError: the progress file p.db is not a progress database; it was left as it is. "
           "Name another file with -progressFile.\n",
       {{"key.txt", "KM"}, {"copy.txt", "KM"}, {"p.db", notADb}},
       "",
       [notADb](const Outcome&, const TempDir& d) { EXPECT_EQ(d.read("p.db"), notADb); }},
      {"progress of a file not a database",
       {"-progress", "-progressFile=p.db"},
       4,
       kNotice + "\nError: the progress file p.db is not a progress database; it was left as it "
                 "is. Name another file with -progressFile.\n",
       {{"p.db", notADb}}},
      {"no history yet",
       {"-progress", "-lesson=5", "-progressFile=p.db"},
       0,
       kNotice + "No scored copies yet for lesson 5. Score one with: keyclacker -score=COPY "
                 "-key=KEY\n"},
      {"favorWeak without history",
       {"-codeGroups", "-favorWeak", "-lesson=2", "-num=2", "-cgLen=2", "-progressFile=p.db"},
       0,
       "",
       {},
       "",
       [](const Outcome& o, const TempDir&) {
         // With no scored history, the run still succeeds and explains on standard error, after
         // the banner, that each character gets the same room.
         EXPECT_EQ(testing::withoutSeedLine(o.err),
                   banner() +
                       "favorWeak: no scored copies of these characters yet, so "
                       "each gets the same room.\n");
       }},
      {"the key's lesson comes from its practice run",
       {"-codeGroups", "-lesson=5", "-num=3", "-outFile=key.txt", "-progressFile=p.db"},
       0,
       "\nWriting file: key.txt\n",
       {{"lessonChars.txt", "KMURES"}},
       "",
       [](const Outcome&, const TempDir& d) {
         // The copy is the key itself; the report must take the lesson from the practice run that
         // wrote the key and was recorded in p.db.
         d.write("copy.txt", d.read("key.txt"));
         const Outcome o =
             runBinary({"-score=copy.txt", "-key=key.txt", "-progressFile=p.db"}, d.path());
         EXPECT_EQ(o.code, 0);
         // The report's first line up to its first comma.
         EXPECT_EQ(o.out.substr(0, o.out.find(',')), "Key key.txt: lesson 5");
         // Lesson 5 covers KMURE of the lesson file KMURES, so the next lesson, 6, adds its sixth
         // character S, and the suggested command names it with -must.
         EXPECT_NE(o.out.find("Verdict: 100.0 %, ready for the next lesson: lesson 6 adds S.\n"
                              "  keyclacker -codeGroups -lesson=6 -must=S\n"),
                   std::string::npos)
             << o.out;
       }},
      // Parentheses and brackets of sending practice were taken for prosigns,
      // and a key written for cw for [, B, T and ]: neither key was found.
      {"sending practice with punctuation is found as a key",
       {"-send=79", "-num=4", "-seed=5", "-outFile=key.txt", "-progressFile=p.db"},
       0,
       "\nWriting file: key.txt\n",
       {},
       "",
       [](const Outcome&, const TempDir& d) {
         // A perfect copy of the sending-practice key, which must be found by its seed, 5, and
         // scored at 100 %.
         d.write("copy.txt", d.read("key.txt"));
         const Outcome o =
             runBinary({"-score=copy.txt", "-key=key.txt", "-progressFile=p.db"}, d.path());
         EXPECT_EQ(o.code, 0);
         EXPECT_NE(o.out.find("\nKey key.txt: seed 5, written "), std::string::npos) << o.out;
         EXPECT_NE(o.out.find("(100.0 %)"), std::string::npos) << o.out;
       }},
      {"a key written for cw is found and scored",
       {"-codeGroups", "-lesson=3", "-num=6", "-seed=5", "-tutor=cw", "-outFile=key.txt",
        "-progressFile=p.db"},
       0,
       "\nWriting file: key.txt\n",
       {{"lessonChars.txt", "K=Ø"}},
       "",
       [](const Outcome&, const TempDir& d) {
         // With -tutor=cw the key holds "[BT]" in brackets, while the copy below is printed
         // without a tutor.
         EXPECT_NE(d.read("key.txt").find("[BT]"), std::string::npos) << d.read("key.txt");
         // The same lesson, count and seed without -tutor, so the copy holds the same groups as
         // the key in the default spelling.
         d.write(
             "copy.txt",
             runBinary({"-codeGroups", "-lesson=3", "-num=6", "-seed=5", "-noLog"}, d.path()).out);
         const Outcome o =
             runBinary({"-score=copy.txt", "-key=key.txt", "-progressFile=p.db"}, d.path());
         EXPECT_EQ(o.code, 0);
         EXPECT_EQ(o.out.substr(0, o.out.find(',')), "Key key.txt: lesson 3") << o.out;
         // Six groups of five characters: 30 of 30 sent are right, so the bracketed and plain
         // spellings score as the same characters.
         EXPECT_NE(o.out.find("Right: 30 of 30 characters sent (100.0 %)"), std::string::npos)
             << o.out;
       }},
  };
  for (const CliCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const Outcome o = runRow(c, dir);
    // An empty expected output leaves standard output to the row's check.
    if (c.out && !c.out->empty()) {
      EXPECT_EQ(o.out, *c.out);
    }
    // The check runs last, while the folder still exists, so it can start more runs of the binary
    // in it.
    if (c.check) c.check(o, dir);
  }
}

}  // namespace
}  // namespace kc
