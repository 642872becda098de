// Black-box runs of the real binary: arguments, files and standard input
// in a fresh folder; exit code and exact streams where they are fixed.
#include <gtest/gtest.h>

#include <functional>
#include <cstring>
#include <map>

#include "output/output.h"
#include "support/testRun.h"
#include "util/utf8.h"

namespace kc {
namespace {

using testing::banner;
using testing::Outcome;
using testing::runBinary;
using testing::TempDir;

const std::string& kNotice = testing::kLessonNotice;
const std::string kCommandLine =
    "\nError processing the command line.\n\nYou may have:\n   forgotten a \"-\" before an "
    "option\n   or followed a \"-\" with a space\n   or added extra input\n   or put spaces "
    "around the \"=\"\n";

struct CliCase {
  const char* name;
  std::vector<std::string> args;
  int code;
  std::string out;  // exact standard output, unless check is given
  std::map<std::string, std::string> files = {};
  std::string input = "";
  std::function<void(const Outcome&, const TempDir&)> check = nullptr;
};

TEST(Cli, ChecksAndMessages) {
  const std::string numMessage =
      "\nError: number of output words desired. minimum 0, maximum 5000, default 100.\n";
  const CliCase cases[] = {
      {"nothing to do", {}, 99, kNotice + std::string(kNothingToShow)},
      {"two bare words", {"a", "b"}, 1, kNotice + kCommandLine},
      {"bare word after a flag", {"-codeGroups", "true"}, 1, kNotice + kCommandLine},
      {"upper-case permute", {"-permute=P"}, 1,
       kNotice + "\nError: values for option <permute> are: p (pairs), t (triples), b (both).\n"},
      {"display format", {"-codeGroups", "-displayFormat=LF TAB"}, 77,
       kNotice + "\nError: option <displayFormat> < LF TAB > is invalid. Use: TAB, LF, LF_TAB, "
                 "TAB_LF\n"},
      {"DM bound", {"-codeGroups", "-delimiterNum=0:21"}, 1,
       kNotice + "\nError: DM, delimiter multiple min >= 0, max <= 20.\n"},
      {"DM format", {"-delimiterNum=x"}, 99, "\nError: invalid format for option <DM>\n"},
      {"headCopy 1 with text", {"-headCopy=1", "-textFile=t.txt"}, 1,
       kNotice + "\nError: option <headCopy=1> cannot be used with option <textFile> use "
                 "<inFile>.\n"},
      {"headCopy 2 without input", {"-codeGroups", "-headCopy=2"}, 1,
       kNotice + "\nError: option <headCopy=2> requires <inFile> or <textFile>, cannot be used "
                 "with option <CodeGroups>.\n"},
      {"inLen bound", {"-inLen=1:61"}, 1,
       kNotice + "\nError: max in -inLen must <= <60>, the system max.\n"},
      {"negative cgLen minimum", {"-cgLen= -1:3 "}, 99,
       "\nError: invalid value for option <cgLen>, min must be >= 0 <-1:3>.\n"},
      {"mixedMode 1", {"-mixedMode=1"}, 1,
       kNotice + "\nError: mixedMode X Where X  min=2, max=20, default 0=off.\n"},
      {"num 0", {"-codeGroups", "-num=0"}, 1, kNotice + numMessage},
      {"num too large when ordered", {"-ordered", "-num=5001"}, 1,
       kNotice + numMessage + "\n       num = 0 means, match the number of qualified matching "
                              "words\n"},
      {"sufLen bound", {"-sufLen=0:21"}, 1,
       kNotice + "\nError: sufLen, 0 = no suffix, max number of characters is 20.\n"},
      {"mixedMode with code groups", {"-codeGroups", "-mixedMode=3"}, 1,
       kNotice + "\nError: mixedMode is mutually exclusive with codeGroups option.\n"},
      {"empty suffix list", {"-sufLen=1:3", "-sufList="}, 1,
       kNotice + "\nError: if suffix > 0, the suflist must contain characters, its empty.\n"},
      {"preLen bound", {"-preLen=21"}, 1,
       kNotice + "\nError: preLen, 0=no prefix, max number of characters is 20.\n"},
      {"empty prefix list", {"-preLen=1", "-preList="}, 1,
       kNotice + "\nError: if preLen > 0, the preList must contain characters, its empty.\n"},
      {"random alone", {"-codeGroups", "-random"}, 1,
       kNotice + "\nError: random requires: either preLen > 0 or sufLen > 0, or lessonList.\n"},
      {"repeat R alone", {"-codeGroups", "-repeat=R"}, 1,
       kNotice + "\nError: repeat (default 1) must be between 1 and 20.\n"},
      {"repeat 21", {"-codeGroups", "-repeat=21"}, 1,
       kNotice + "\nError: repeat (default 1) must be between 1 and 20.\n"},
      {"ordered and unique", {"-ordered", "-unique"}, 1,
       kNotice + "\nError: Ordered is mutually exclusive with unique and codeGroups options.\n"},
      {"must with star", {"-codeGroups", "-must=A*"}, 98,
       kNotice + "\nError: Invalid character <*>, in option <must>.\nOnly used in delimiter "
                 "option, as a special case delay for LCWO users.\n"},
      {"delimiter minimum without strings", {"-codeGroups", "-delimiterNum=1"}, 77,
       kNotice + "\nError: option <delimiterNum> needs at least one string in option "
                 "<delimiter>.\n"},
      {"missing prosign file", {"-codeGroups", "-prosignFile=none.txt"}, 1,
       kNotice + "\nNo such file or directory File name <none.txt>.\n"},
      {"prosign file is a folder", {"-codeGroups", "-prosignFile=."}, 1,
       kNotice + "\nIs a directory File name <.>.\n"},
      {"lesson error", {"-lesson=x"}, 1, kNotice + "Error: lesson must be a positive integer.\n"},
  };
  for (const CliCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const auto& [name, content] : c.files) dir.write(name, content);
    const Outcome o = runBinary(c.args, dir.path(), c.input);
    EXPECT_EQ(o.code, c.code);
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, banner());
  }
}

TEST(Cli, OutputFile) {
  const std::string sentinel = "keep me\n";
  const CliCase cases[] = {
      {"same as inFile", {"-inFile=w.txt", "-outFile=w.txt"}, 1,
       kNotice + "\nError: -outFile can't equal -inFile, or the input file would be over "
                 "written.\n",
       {{"w.txt", sentinel}}, "y",
       [&](const Outcome&, const TempDir& d) { EXPECT_EQ(d.read("w.txt"), sentinel); }},
      {"same file by another path", {"-codeGroups", "-prosignFile=p.txt", "-outFile=./p.txt"}, 1,
       kNotice + "\nError: -outFile can't equal -prosignFile, or the input file would be over "
                 "written.\n",
       {{"p.txt", sentinel}}, "y",
       [&](const Outcome&, const TempDir& d) { EXPECT_EQ(d.read("p.txt"), sentinel); }},
      {"lesson file", {"-codeGroups", "-outFile=lessonChars.txt"}, 1,
       "\nError: -outFile can't equal lessonChars.txt, or the input file would be over "
       "written.\n",
       {{"lessonChars.txt", "KMR"}}, "y",
       [&](const Outcome&, const TempDir& d) { EXPECT_EQ(d.read("lessonChars.txt"), "KMR"); }},
      {"overwrite declined with Y", {"-codeGroups", "-outFile=o.txt"}, 0,
       kNotice + "\nWarning: file: <o.txt> exists!\n\nEnter \"y\" to overwrite it: \nNo change.\n",
       {{"o.txt", sentinel}}, "Y\n",
       [&](const Outcome&, const TempDir& d) { EXPECT_EQ(d.read("o.txt"), sentinel); }},
      {"overwrite at end of input", {"-codeGroups", "-outFile=o.txt"}, 0,
       kNotice + "\nWarning: file: <o.txt> exists!\n\nEnter \"y\" to overwrite it: \nNo change.\n",
       {{"o.txt", sentinel}}, "",
       [&](const Outcome&, const TempDir& d) { EXPECT_EQ(d.read("o.txt"), sentinel); }},
      {"failed check before the question keeps the file",
       {"-codeGroups", "-repeat=21", "-outFile=o.txt"}, 1,
       kNotice + "\nError: repeat (default 1) must be between 1 and 20.\n",
       {{"o.txt", sentinel}}, "y\n",
       [&](const Outcome&, const TempDir& d) { EXPECT_EQ(d.read("o.txt"), sentinel); }},
      {"overwrite accepted", {"-codeGroups", "-num=3", "-lesson=2", "-outFile=o.txt"}, 0,
       kNotice + "\nWarning: file: <o.txt> exists!\n\nEnter \"y\" to overwrite it: \nWriting "
                 "file: o.txt\n",
       {{"o.txt", sentinel}}, "y\n",
       [](const Outcome&, const TempDir& d) {
         const std::string text = d.read("o.txt");
         EXPECT_EQ(text.size(), 18u) << text;
         EXPECT_EQ(text.find_first_not_of("KM "), std::string::npos) << text;
       }},
      {"folder missing", {"-codeGroups", "-outFile=no/such/o.txt"}, 9,
       kNotice + "No such file or directory\n", {}, "",
       [](const Outcome&, const TempDir& d) { EXPECT_FALSE(d.exists("no")); }},
      {"full device", {"-codeGroups", "-outFile=/dev/full"}, 9,
       kNotice + "\nWarning: file: </dev/full> exists!\n\nEnter \"y\" to overwrite it: \nWriting "
                 "file: /dev/full\nNo space left on device\n",
       {}, "y\n"},
      {"zero written as slashed zero", {"-codeGroups", "-num=2", "-cgLen=3", "-outFile=o.txt"}, 0,
       "\nWriting file: o.txt\n", {{"lessonChars.txt", "0"}}, "",
       [](const Outcome&, const TempDir& d) { EXPECT_EQ(d.read("o.txt"), "ØØØ ØØØ "); }},
  };
  for (const CliCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const auto& [name, content] : c.files) dir.write(name, content);
    const Outcome o = runBinary(c.args, dir.path(), c.input);
    EXPECT_EQ(o.code, c.code);
    EXPECT_EQ(o.out, c.out);
    if (c.check) c.check(o, dir);
  }
}

TEST(Cli, CodeGroupRuns) {
  const CliCase cases[] = {
      {"pool shares", {"-codeGroups", "-num=2", "-cgLen=5:5"}, 0, "", {{"lessonChars.txt", "ABC"}},
       "",
       [](const Outcome& o, const TempDir&) {
         std::map<char, int> counts;
         for (char ch : testing::lastLine(o.out))
           if (ch != ' ') ++counts[ch];
         EXPECT_EQ(counts, (std::map<char, int>{{'A', 4}, {'B', 3}, {'C', 3}}));
       }},
      {"lesson selection and lines", {"-codeGroups", "-lesson=10", "-num=50"}, 0, "", {}, "",
       [](const Outcome& o, const TempDir&) {
         ASSERT_EQ(o.out.rfind(kNotice, 0), 0u);
         const std::string text = o.out.substr(kNotice.size());
         const auto groups = splitFields(text);
         EXPECT_EQ(groups.size(), 50u);
         for (const auto& g : groups) {
           EXPECT_EQ(g.size(), 5u);
           EXPECT_EQ(g.find_first_not_of("KMURESNAPT"), std::string::npos) << g;
         }
         // Twelve groups a line: 71 characters, then the break.
         EXPECT_EQ(text.find('\n'), 71u);
       }},
      {"prosigns and pause", {"-codeGroups", "-num=5", "-cgLen=2", "-delimiter=*|<AR>",
                              "-delimiterNum=2"}, 0, "", {{"lessonChars.txt", "=+"}}, "",
       [](const Outcome& o, const TempDir&) {
         for (const auto& token : splitFields(o.out)) {
           EXPECT_TRUE(token == "|S250" || token == "<AR>" || token == "<BT><BT>" ||
                       token == "<BT><AR>" || token == "<AR><BT>" || token == "<AR><AR>")
               << token;
         }
       }},
      {"file prosign drawn whole", {"-codeGroups", "-num=20", "-cgLen=3", "-prosignFile=p.txt",
                                    "-must=E", "-cc"}, 0, "",
       {{"lessonChars.txt", "QY"}, {"p.txt", "<SK>\n^AR\n"}}, "",
       [](const Outcome& o, const TempDir&) {
         for (std::string g : splitFields(o.out)) {
           for (const char* p : {"<SK>", "^AR"})
             for (size_t at; (at = g.find(p)) != std::string::npos;) g.replace(at, std::strlen(p), "*");
           EXPECT_EQ(countChars(g), 3u) << g;
           EXPECT_EQ(g.find_first_not_of("QYE*"), std::string::npos) << g;
         }
       }},
      {"dash h", {"-h"}, 0, "", {}, "",
       [](const Outcome& o, const TempDir&) {
         EXPECT_EQ(o.out.rfind("Usage of ", 0), 0u);
         EXPECT_EQ(o.err.rfind(banner() + "  -MMR\n", 0), 0u);
       }},
      {"parser refusal", {"-num=abc"}, 2, "", {}, "",
       [](const Outcome& o, const TempDir&) {
         EXPECT_EQ(o.err.rfind(banner() + "invalid value \"abc\" for flag -num: parse error\n  "
                                          "-MMR\n",
                               0),
                   0u);
         EXPECT_EQ(o.out.substr(o.out.find(":\n") + 2),
                   "\nIf above was NOT from -help, scroll to the top for more details.\nUsually: "
                   "a misspelling, missing \"-\", missing space before \"-\", illegal space "
                   "after \"-\", unmatched \".");
       }},
  };
  for (const CliCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const auto& [name, content] : c.files) dir.write(name, content);
    const Outcome o = runBinary(c.args, dir.path(), c.input);
    EXPECT_EQ(o.code, c.code) << o.out;
    c.check(o, dir);
  }
}

}  // namespace
}  // namespace kc

namespace kc {
namespace {

// The report of a copy of "KM" that is right, before its last line.
const std::string kRightReport =
    "Key key.txt.\n\nKey and copy, item by item (x wrong, - missing, + extra, ~ swapped):\n\n"
    "key   KM\ncopy  KM\n\nRight: 2 of 2 characters sent (100.0 %).\n\n"
    "Character  Sent  Right  Accuracy  Taken for\nK             1      1   100.0 %\n"
    "M             1      1   100.0 %\n\nVerdict: 100.0 %, ready for the next lesson.\n\n";

TEST(Cli, ScoringAndProgress) {
  const std::string notADb = "KM notes, not a database\n";
  const CliCase cases[] = {
      {"score without key", {"-score=copy.txt"}, 1,
       kNotice + "\nError: option <score> needs <key>, the practice text the copy was made "
                 "from.\n"},
      {"key without score", {"-key=key.txt", "-codeGroups"}, 1,
       kNotice + "\nError: option <key> is only used with <score>, the copy to score.\n"},
      {"right copy, nothing recorded", {"-score=copy.txt", "-key=key.txt", "-noLog"}, 0,
       kNotice + kRightReport + "Not recorded (noLog).\n",
       {{"key.txt", "KM\n"}, {"copy.txt", "km"}}, "",
       [](const Outcome&, const TempDir& d) { EXPECT_FALSE(d.exists("p.db")); }},
      {"right copy recorded", {"-score=copy.txt", "-key=key.txt", "-progressFile=p.db"}, 0,
       kNotice + kRightReport + "Recorded as session 1 in p.db.\n",
       {{"key.txt", "KM\n"}, {"copy.txt", "km"}}, "",
       [](const Outcome&, const TempDir& d) {
         const Outcome view = runBinary({"-progress", "-progressFile=p.db"}, d.path());
         EXPECT_EQ(view.code, 0);
         EXPECT_NE(view.out.find("Accuracy of the last 1 session: █\n"), std::string::npos)
             << view.out;
       }},
      {"missing copy", {"-score=copy.txt", "-key=key.txt", "-noLog"}, 3,
       kNotice + "\nError: the copy copy.txt cannot be read: No such file or directory.\n",
       {{"key.txt", "KM"}}},
      {"empty key", {"-score=copy.txt", "-key=key.txt", "-noLog"}, 3,
       kNotice + "\nError: the key key.txt holds no characters to score.\n",
       {{"key.txt", "\n"}, {"copy.txt", "KM"}}},
      {"binary copy", {"-score=copy.txt", "-key=key.txt", "-noLog"}, 3,
       kNotice + "\nError: the copy copy.txt is not text (a control byte at line 1, column 2): "
                 "is it a binary file?\n",
       {{"key.txt", "KM"}, {"copy.txt", std::string("K\0M", 3)}}},
      {"copy not UTF-8", {"-score=copy.txt", "-key=key.txt", "-noLog"}, 3,
       kNotice + "\nError: the copy copy.txt is not UTF-8 text (an invalid byte at line 1, "
                 "column 2). Save it as UTF-8 and try again.\n",
       {{"key.txt", "KM"}, {"copy.txt", "K\xFFM"}}},
      {"enormous key", {"-score=copy.txt", "-key=key.txt", "-noLog"}, 3,
       kNotice + "\nError: the key key.txt is larger than 16 MB: is it the right file?\n",
       {{"key.txt", std::string((16 << 20) + 1, 'E')}, {"copy.txt", "KM"}}},
      {"nothing in common", {"-score=copy.txt", "-key=key.txt", "-noLog"}, 0, "",
       {{"key.txt", "KMR"}, {"copy.txt", "123"}}, "",
       [](const Outcome& o, const TempDir&) {
         EXPECT_NE(o.out.find("Right: 0 of 3 characters sent (0.0 %).\n"), std::string::npos)
             << o.out;
       }},
      {"progress file not a database", {"-score=copy.txt", "-key=key.txt", "-progressFile=p.db"},
       4,
       kNotice + kRightReport +
           "\nError: the progress file p.db is not a progress database; it was left as it is. "
           "Name another file with -progressFile.\n",
       {{"key.txt", "KM"}, {"copy.txt", "KM"}, {"p.db", notADb}}, "",
       [notADb](const Outcome&, const TempDir& d) { EXPECT_EQ(d.read("p.db"), notADb); }},
      {"progress of a file not a database", {"-progress", "-progressFile=p.db"}, 4,
       kNotice + "\nError: the progress file p.db is not a progress database; it was left as it "
                 "is. Name another file with -progressFile.\n",
       {{"p.db", notADb}}},
      {"no history yet", {"-progress", "-lesson=5", "-progressFile=p.db"}, 0,
       kNotice + "No scored copies yet for lesson 5. Score one with: keyclacker -score=COPY "
                 "-key=KEY\n"},
      {"favorWeak without history",
       {"-codeGroups", "-favorWeak", "-lesson=2", "-num=2", "-cgLen=2", "-progressFile=p.db"}, 0,
       "", {}, "",
       [](const Outcome& o, const TempDir&) {
         EXPECT_EQ(o.err, banner() + "favorWeak: no scored copies of these characters yet, so "
                                     "each gets the same room.\n");
       }},
      {"the key's lesson comes from its practice run",
       {"-codeGroups", "-lesson=5", "-num=3", "-outFile=key.txt", "-progressFile=p.db"}, 0,
       "\nWriting file: key.txt\n", {{"lessonChars.txt", "KMURES"}}, "",
       [](const Outcome&, const TempDir& d) {
         d.write("copy.txt", d.read("key.txt"));
         const Outcome o = runBinary({"-score=copy.txt", "-key=key.txt", "-progressFile=p.db"},
                                     d.path());
         EXPECT_EQ(o.code, 0);
         EXPECT_EQ(o.out.substr(0, o.out.find(',')), "Key key.txt: lesson 5");
         EXPECT_NE(o.out.find("Verdict: 100.0 %, ready for the next lesson: lesson 6 adds S.\n"
                              "  keyclacker -codeGroups -lesson=6\n"),
                   std::string::npos)
             << o.out;
       }},
  };
  for (const CliCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const auto& [name, content] : c.files) dir.write(name, content);
    const Outcome o = runBinary(c.args, dir.path(), c.input);
    EXPECT_EQ(o.code, c.code);
    if (!c.out.empty()) {
      EXPECT_EQ(o.out, c.out);
    }
    if (c.check) c.check(o, dir);
  }
}

}  // namespace
}  // namespace kc
