/*
 * Tests what the program prints for usage errors, -h, the -help topics and the FILES text. Each
 * case runs the program in process (or, once, as the built binary) in a TempDir and compares
 * standard output, standard error and the exit code with hand-written text. The option list and
 * the OPTIONS listing are spelled out whole, so a change to any option's name, type, default or
 * help line must be copied here. The FILES text is checked by its shape and by feeding its example
 * option file through readOptionFile and comparing the result with parseArgs on the matching
 * command line.
 */
#include "options/help.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "options/optfile.h"
#include "options/options.h"
#include "prosigns/prosign.h"
#include "support/testRun.h"

namespace kc {
namespace {

using testing::Outcome;
using testing::runBinary;
using testing::runInProcess;
using testing::TempDir;
using testing::TestRun;

// The lesson notice that starts each help topic's output on standard output.
const std::string& kLessonNotice = testing::kLessonNotice;

// Printed on standard output after the "Usage of" line. It has no final newline.
const std::string kUsageClosing =
    "\nIf above was NOT from -help, scroll to the top for more details.\nUsually: a misspelling, "
    "missing \"-\", missing space before \"-\", illegal space after \"-\", unmatched \".";

// The option list as users see it on standard error, written out by hand.
const std::string kOptionList =
    "  -MMR\n"
    "    \tMixed-Mode-Random, randomize code group occurance in mixed mode. (default false)\n"
    "  -audio string\n"
    "    \tAlso write the practice text as Morse audio to this file. The ending picks the format: "
    ".wav, .flac, .ogg, .opus or .mp3.\n"
    "  -bandwidth int\n"
    "    \tWidth in Hz of the receiver's filter around the tone, which the noise, static and other "
    "stations pass: 100 to 3000. (default 500)\n"
    "  -callSigns\n"
    "    \tCall signs with current lesson's characters.\n"
    "  -cc\n"
    "    \tEmphasize confused character pairs in code groups.\n"
    "  -cgLen string\n"
    "    \t# characters in a code group. cgLen=min:max. (default \"5:5\")\n"
    "  -cgList string\n"
    "    \tSet of characters to make code groups. (default \"A-Z0-9/.,?=\")\n"
    "  -codeGroups\n"
    "    \tRandom code groups from cglist characters (default false).\n"
    "  -decode string\n"
    "    \tPrint the text keyed in a recording (WAV, FLAC, Ogg, MP3, ...): the tone, the speed "
    "and the gaps are the sender's own. Unknown patterns show as * and are listed with their "
    "dots and dashes on standard error. mic decodes the sound input live, each character as it "
    "is recognised; Esc or Ctrl-C ends.\n"
    "  -delimiter string\n"
    "    \tOutput an inter-word delimiter string. A \"|\" separates delimiters e.g. "
    "<SK>|abc|123.\n"
    "    \tA blank field e.g. aa| |bb, is valid to get a space. \n"
    "  -delimiterNum string\n"
    "    \t(If delimiter is used.) The number of delimiter\n"
    "    \tstrings to add together. delimiterNum=min:max (default \"0:0\")\n"
    "  -device string\n"
    "    \tSound output for play and train, sound input for decode=mic; list shows the outputs "
    "found (the inputs with decode=mic). Default: the system's default.\n"
    "  -displayFormat string\n"
    "    \tLF, TAB, TAB_LF, LF_TAB. Options to give more output whitespace.\n"
    "  -farnsworth int\n"
    "    \tEffective (Farnsworth) speed of the audio in words per minute: the gaps between "
    "characters and words are stretched to it. At most wpm; 0 keys at wpm.\n"
    "  -favorLast\n"
    "    \tFavor last characters learned in code Groups.\n"
    "  -favorWeak\n"
    "    \tGive the characters the progress file shows as weakest more room in code groups.\n"
    "  -fist int\n"
    "    \tA human sender: element and gap lengths vary by this many percent, 0 to 25.\n"
    "  -headCopy int\n"
    "    \t1: increment length by 1 for each word/group. i.e. me the most house\n"
    "    \t2: each word spelled letter by letter, i.e. c co cod code.\n"
    "  -help string\n"
    "    \t[FILES|OPTIONSeS more help of given topics.\n"
    "  -inFile string\n"
    "    \tInput file, for words (including extension).\n"
    "  -inLen string\n"
    "    \t# characters in a word. inLen=min:max (default \"1:5\")\n"
    "  -inList string\n"
    "    \tCharacters to define an input word. (default \"A-Za-z\")\n"
    "  -key string\n"
    "    \tThe practice text (outFile, or the screen saved) that score compares with.\n"
    "  -lesson string\n"
    "    \tLesson number or range (i.e. 3:5) for options inList and cgList. Default 0 means ALL "
    "(default \"0\")\n"
    "  -lessonList\n"
    "    \tUse lesson chars or cgList for ever increasing group length.\n"
    "  -minutes int\n"
    "    \tCut the text where its audio at wpm/farnsworth reaches this many minutes, at the end "
    "of a word or group, with or without audio. num still sets how much text is made, so raise "
    "num for long sessions. 0 = no cut; max 600.\n"
    "  -mixedMode int\n"
    "    \tmixedMode X, If X > 1 and  X < 20 , a code group will print every X words.\n"
    "  -must string\n"
    "    \tA string of characters. Each output codeGroup/string/word, MUST get one character "
    "from this string.\n"
    "  -noLog\n"
    "    \tDo not record this run in the progress file.\n"
    "  -num int\n"
    "    \tNumber of words (or code groups) to output. Min 1, max 5000.\n"
    "    \t (default 100)\n"
    "  -optFile string\n"
    "    \tSpecify an option file to read or create.\n"
    "  -ordered\n"
    "    \tOrdered (Non-Randomized) output words read from input (num=0 limits output to "
    "qualified matching words) (default false).\n"
    "  -outFile string\n"
    "    \tOutput file for generated material.\n"
    "  -permute string\n"
    "    \tSelected permutations of current \"lesson\" characters [p,t,b([pairs,triples,both)].\n"
    "  -play\n"
    "    \tAlso play the practice text through the sound card at wpm/farnsworth/tone; on a "
    "terminal each item shows as it finishes sounding.\n"
    "  -preLen string\n"
    "    \tThe number of prefix characters to prefix. preLen=min:max (default \"0:0\")\n"
    "  -preList string\n"
    "    \tCharacters for a prefix. (default \"0-9/,.?=\")\n"
    "  -progress\n"
    "    \tShow the scored sessions and each character's trend; with lesson, only that lesson.\n"
    "  -progressFile string\n"
    "    \tThe progress file (default $XDG_DATA_HOME/keyclacker/progress.db, or "
    "~/.local/share/keyclacker/progress.db).\n"
    "  -prosignFile string\n"
    "    \tProSign file name. One ProSign per line. i.e. <BT>\n"
    "  -qrm int\n"
    "    \tOther stations beside the tone, 0 to 10, sending call signs and exchanges.\n"
    "  -qrn int\n"
    "    \tStatic crashes a minute, 0 to 600.\n"
    "  -qsb int\n"
    "    \tFading depth in dB, 0 to 40: the signal swells and sinks slowly.\n"
    "  -qsbRate string\n"
    "    \tFades a second on average, 0.05 to 2. (default \"0.3\")\n"
    "  -random\n"
    "    \tIf preLen|sufLen is set, determines if it is used on a\n"
    "    \tword-by-word basis. (default false)\n"
    "  -repeat string\n"
    "    \tNumber of times to repeat word sequentially. (default \"1\")\n"
    "  -review\n"
    "    \tConcentrated random groups building on previous char.\n"
    "  -score string\n"
    "    \tFile of a typed copy to score against the practice text named by key; prints the "
    "errors, the accuracy and whether to move on, and records the session.\n"
    "  -seed string\n"
    "    \tSeed of every random choice: the same seed, options and files give the same text and "
    "audio. Without it a seed is drawn; it is shown as \"seed N\" on standard error.\n"
    "  -send string\n"
    "    \tA string of group numbers (0-9) to make sending practice groups.\n"
    "  -snr string\n"
    "    \tAdd receiver noise at this signal-to-noise ratio in dB, -10 to 40, measured in the "
    "bandwidth around the tone; none = no noise.\n"
    "  -sufLen string\n"
    "    \tThe number of suffix characters to append. sufLen=min:max (default \"0:0\")\n"
    "  -sufList string\n"
    "    \tCharacters for a suffix. (default \"0-9/,.?=\")\n"
    "  -textFile string\n"
    "    \tInput text file, for any strings in file (including extension).\n"
    "  -tone int\n"
    "    \tTone of the audio in Hz. Min 100, max 3000. (default 600)\n"
    "  -toneSpread int\n"
    "    \tEach word or group at its own tone, within this many Hz of tone, 0 to 100.\n"
    "  -train string\n"
    "    \tPractise live: echo (each item played, typed and marked at once) or copy (the "
    "session played through, typed along, scored at the end).\n"
    "  -tutor string\n"
    "    \tWrite the text the way a tutor keys it exactly: ebook2cw, lcwo, cw, morse, plain.\n"
    "    \tebook2cw, lcwo: zero as 0, no <BT> from empty lines or line ends; cw: prosigns as "
    "[BT];\n"
    "    \tmorse -B -S: = + * - % for BT AR AS DU SK; plain: zero as 0, no pause commands.\n"
    "  -unique\n"
    "    \tWord practice (inFile) only: each output word is sent only once\n"
    "    \t (num option quantity may be reduced). (default false)\n"
    "  -wpm int\n"
    "    \tCharacter speed of the audio in words per minute (PARIS). Min 5, max 100. (default "
    "20)\n"
    "  -wpmSpread int\n"
    "    \tEach word or group at its own speed, within this many percent of wpm, 0 to 30.\n";

// Every parser complaint and "-h" show the same layout: the "Usage of"
// line and the closing text on standard output, the complaint and the
// option list between them on standard error. The list is longer than a
// screen and pushed the complaint out of sight: it comes again after the
// list. A misspelt name is followed by the closest names.
TEST(Usage, LayoutOnBothStreams) {
  // Parse errors exit with 2, and -h or --h exits with 0 with no complaint. A misspelt name gets a
  // "did you mean" line; the rows cover a letter-case slip, swapped letters, a prefix of two names
  // and one wrong letter.
  struct Row {
    const char* name;
    std::vector<std::string> args;
    int code;
    std::string complaint;
  };
  const Row rows[] = {
      {.name = "unknown name",
       .args = {"-bogus"},
       .code = 2,
       .complaint = "flag provided but not defined: -bogus\n"},
      {.name = "letter case",
       .args = {"-codegroups"},
       .code = 2,
       .complaint = "flag provided but not defined: -codegroups\ndid you mean -codeGroups?\n"},
      {.name = "swapped letters",
       .args = {"-nmu=5"},
       .code = 2,
       .complaint = "flag provided but not defined: -nmu\ndid you mean -num?\n"},
      {.name = "start of two names",
       .args = {"-pre=2"},
       .code = 2,
       .complaint = "flag provided but not defined: -pre\ndid you mean -preLen or -preList?\n"},
      {.name = "one slip in a long name",
       .args = {"-delimeterNum=2"},
       .code = 2,
       .complaint = "flag provided but not defined: -delimeterNum\ndid you mean -delimiterNum?\n"},
      {.name = "help as last argument needs a value",
       .args = {"-codeGroups", "-help"},
       .code = 2,
       .complaint = "flag needs an argument: -help\n"},
      {.name = "integer that is not a number",
       .args = {"-num=ten"},
       .code = 2,
       .complaint = "invalid value \"ten\" for flag -num: parse error\n"},
      {.name = "-h", .args = {"-h"}, .code = 0, .complaint = ""},
      {.name = "--h after an option", .args = {"-num=3", "--h"}, .code = 0, .complaint = ""},
  };
  TempDir dir;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Outcome o = runInProcess(row.args, dir.path());
    EXPECT_EQ(o.code, row.code);
    // Standard output is the same for every row; only standard error and the exit code differ.
    EXPECT_EQ(o.out, "Usage of keyclacker:\n" + kUsageClosing);
    // With a complaint, standard error holds it before the list and again after it, separated by a
    // blank line. With no complaint, the list stands alone after the banner.
    EXPECT_EQ(o.err, testing::banner() + row.complaint + kOptionList +
                         (row.complaint.empty() ? "" : "\n" + row.complaint));
  }
}

// Runs the built executable, so the usage line names it by the KC_BINARY path it was started with,
// rather than "keyclacker". A bare -cgLen lacks its value.
TEST(Usage, NamesTheProgramPathItWasStartedWith) {
  TempDir dir;
  const Outcome o = runBinary({"-cgLen"}, dir.path());
  EXPECT_EQ(o.code, 2);
  EXPECT_EQ(o.out, std::string("Usage of ") + KC_BINARY + ":\n" + kUsageClosing);
  EXPECT_EQ(o.err, testing::banner() + "flag needs an argument: -cgLen\n" + kOptionList +
                       "\nflag needs an argument: -cgLen\n");
}

const std::string kOptionsHeading =
    "\n\t\tYour command line plus default values are shown below.\n";

// Current values after the rewrites that come before help: cgList already
// holds the lesson selection; its prosigns show as their text (the listing
// showed the internal code "{" for <BT>).
std::string optionsListing(const std::string& num) {
  return kOptionsHeading +
         "MMR=false\naudio=\nbandwidth=500\ncallSigns=false\ncc=false\ncgLen=5:5\n"
         "cgList=KMURESNAPTLWI.JZ<BT>FOY,VG5/"
         "Q92H38B?47C1D60X\ncodeGroups=false\ndecode=\ndelimiter=\n"
         "delimiterNum=0:0\ndevice=\ndisplayFormat=\nfarnsworth=0\nfavorLast=false\nfavorWeak="
         "false\n"
         "fist=0\nheadCopy=0\ninFile=\ninLen=1:5\ninList=A-Za-z\nkey=\nlesson=0\nlessonList=false\n"
         "minutes=0\nmixedMode=0\nmust=\nnoLog=false\nnum=" +
         num +
         "\noptFile=\nordered=false\noutFile=\npermute=\nplay=false\npreLen=0:0\npreList=0-9/"
         ",.?=\nprogress=false\nprogressFile=\nprosignFile=\n"
         "qrm=0\nqrn=0\nqsb=0\nqsbRate=0.3\nrandom=false\nrepeat=1\nreview=false\nscore=\nseed="
         "\nsend=\nsnr=\nsufLen=0:0\n"
         "sufList=0-9/"
         ",.?=\ntextFile=\ntone=600\ntoneSpread=0\ntrain=\ntutor=\nunique=false\nwpm=20\nwpmSpread="
         "0\n";
}

const std::string kFilesHeading = "\n\t\tFile Information: files that you might use\n";

TEST(DoHelp, TopicsAndTheChecksBeforeThem) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    int code;
    std::string out;
  };
  const std::string invalidTopic =
      "\nError: Invalid value for the option <help>, \n\tchoices are (case insensitive): FILES, "
      "OPTIONS.\n";
  // Each topic prints and exits with 1. A topic that is not exactly FILES or OPTIONS, ignoring
  // case (such as the singular "option" or a blank), gets the invalid-topic message. A bad permute
  // value or a leftover word is reported instead of the topic. Standard error holds only the
  // banner.
  const Row rows[] = {
      {.name = "OPTIONS with defaults",
       .args = {"-help=OPTIONS"},
       .code = 1,
       .out = kLessonNotice + optionsListing("100")},
      {.name = "options in lower case, after num",
       .args = {"-num=7", "--help", "options"},
       .code = 1,
       .out = kLessonNotice + optionsListing("7")},
      {.name = "singular is no topic",
       .args = {"-help=option"},
       .code = 1,
       .out = kLessonNotice + invalidTopic},
      {.name = "empty topic after upper-casing is no topic",
       .args = {"-help= "},
       .code = 1,
       .out = kLessonNotice + invalidTopic},
      {.name = "an invalid permute value is reported first",
       .args = {"-help=OPTIONS", "-permute=P"},
       .code = 1,
       .out = kLessonNotice +
              "\nError: values for option <permute> are: p (pairs), t (triples), b (both).\n"},
      {.name = "a remaining word is reported first",
       .args = {"-help=OPTIONS", "extra"},
       .code = 1,
       .out = kLessonNotice +
              "\nError processing the command line.\n\nYou may have:\n   forgotten a \"-\" before "
              "an option\n   or followed a \"-\" with a space\n   or added extra input\n   or put "
              "spaces around the \"=\"\n"},
  };
  TempDir dir;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Outcome o = runInProcess(row.args, dir.path());
    EXPECT_EQ(o.code, row.code);
    EXPECT_EQ(o.out, row.out);
    EXPECT_EQ(o.err, testing::banner());
  }
}

// Runs -help with the given topic and returns the text after the notice and the FILES heading. The
// min keeps substr from throwing on a short output, so the failed prefix check above is what gets
// reported.
std::string filesTopic(const std::string& topic) {
  TempDir dir;
  const Outcome o = runInProcess({"-help=" + topic}, dir.path());
  EXPECT_EQ(o.code, 1);
  EXPECT_TRUE(o.out.starts_with(kLessonNotice + kFilesHeading)) << o.out;
  return o.out.substr(std::min(o.out.size(), (kLessonNotice + kFilesHeading).size()));
}

// getline drops each line's newline; a final line without one is still returned.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(DoHelp, FilesTopicInAnyCase) {
  const std::string text = filesTopic("FILES");
  EXPECT_EQ(filesTopic("files"), text);
  EXPECT_EQ(filesTopic("Files"), text);
}

// The FILES text: plain ASCII lines that fit a terminal, the parts in
// their order, and the closing line with its line break and two tabs.
TEST(DoHelp, FilesTextShape) {
  // The byte size is held within 4500 to 4900, so large growth or loss of the text fails here.
  // Each line must fit 78 columns and use printable ASCII or tabs.
  const std::string text = filesTopic("FILES");
  EXPECT_GE(text.size(), 4500u);
  EXPECT_LE(text.size(), 4900u);
  for (const std::string& line : linesOf(text)) {
    EXPECT_LE(line.size(), 78u) << line;
    for (char c : line) EXPECT_TRUE((c >= ' ' && c <= '~') || c == '\t') << line;
  }
  const char* const parts[] = {"lessonChars.txt\n",
                               "kmur...",
                               "\n-outFile=",
                               "\n-prosignFile=",
                               "<SK>",
                               "\n-optFile=",
                               "\n-inFile=",
                               "my~linked~words",
                               "\n-audio=",
                               "\n-score=",
                               "-key=",
                               "\nprogress.db\n",
                               "progressFile",
                               "favorWeak",
                               "noLog",
                               "\nScroll to the top"};
  // Each part is searched from where the previous one was found, so the parts must appear in this
  // order. A missing part leaves the position unchanged, so the later parts are still checked.
  size_t at = 0;
  for (const char* part : parts) {
    const size_t found = text.find(part, at);
    EXPECT_NE(found, std::string::npos) << part;
    if (found != std::string::npos) at = found;
  }
  // The text ends with a newline and two tabs.
  EXPECT_TRUE(text.ends_with("full-screen window keeps the lines from wrapping.\n\t\t"));
}

// The example option file shown in the FILES text, between its two
// starred lines, must do what the command line it stands for does.
TEST(DoHelp, FilesTextOptionFileExampleWorks) {
  // Finds the example command line, keeps its words without the program name, then collects the
  // lines between the first two "****" lines after it as the option file's text.
  const std::vector<std::string> lines = linesOf(filesTopic("FILES"));
  std::vector<std::string> commandLine;
  std::string fileText;
  size_t i = 0;
  while (i < lines.size() && !lines[i].starts_with("    keyclacker -codeGroups")) ++i;
  ASSERT_LT(i, lines.size());
  std::istringstream words(lines[i]);
  for (std::string word; words >> word;)
    if (word != "keyclacker") commandLine.push_back(word);
  while (i < lines.size() && !lines[i].starts_with("****")) ++i;
  for (++i; i < lines.size() && !lines[i].starts_with("****"); ++i) fileText += lines[i] + "\n";
  // Fails when the closing "****" line is missing, so a text that was cut off is not compared.
  ASSERT_LT(i, lines.size());

  TestRun fromFile;
  setDefaults(fromFile.run.settings);
  // optFile is set during the read and cleared afterwards, so its value does not differ from the
  // command-line run, where optFile stays empty.
  fromFile.run.settings.optFile = "groups.txt";
  std::istringstream file(fileText);
  readOptionFile(fromFile.run.settings, fromFile.run.console, file, "groups.txt");
  fromFile.run.settings.optFile.clear();

  TestRun fromArgs;
  setDefaults(fromArgs.run.settings);
  // The command line must parse with no words left over, or the comparison below would test only
  // part of it.
  EXPECT_TRUE(parseArgs(fromArgs.run.settings, commandLine).remaining.empty());

  // Every option's value text must match, so the file stands for exactly that command line.
  for (const OptionRow* row : optionsByName()) {
    SCOPED_TRACE(row->name);
    EXPECT_EQ(optionValueText(fromFile.run.settings, *row),
              optionValueText(fromArgs.run.settings, *row));
  }
  // Reading the file must print nothing, such as a complaint about a line.
  EXPECT_EQ(fromFile.out.str(), "");
  EXPECT_TRUE(fromFile.run.settings.codeGroups);
}

// The FILES text promises a sample prosign file; every line of it must be
// read, none may stop the reading.
TEST(SampleFiles, ProsignSampleIsReadWhole) {
  // The sample file is read from the source tree's docs folder. All five prosigns come back in
  // file order, so no line ends the reading early.
  std::ifstream file(std::string(KC_SOURCE_DIR) + "/docs/sample-prosigns.txt");
  ASSERT_TRUE(file.is_open());
  EXPECT_EQ(readProsigns(file), (std::vector<std::string>{"<AR>", "<BT>", "<SK>", "<KA>", "<AS>"}));
}

}  // namespace
}  // namespace kc
