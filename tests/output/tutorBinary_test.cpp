// Every mode through the real program into the real tutors, as a learner
// runs it: piped into the tutor (standard output not a terminal) and
// written with -outFile from a terminal, for every tutor profile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/exitCodes.h"
#include "output/tutor.h"
#include "support/realTutors.h"
#include "support/testRun.h"

namespace kc {
namespace {

using testing::decoderView;
using testing::keyWithCw;
using testing::keyWithEbook2cw;
using testing::missingPrograms;
using testing::Outcome;
using testing::TempDir;

const std::string kWords = "the cat sat on a mat\nrun 10 fox 2000 zero\nhello world radio code\n";

struct ModeRow {
  const char* name;
  std::vector<std::string> args;
  std::string answers = "";    // typed at the questions
  const char* refusedBy = "";  // the one profile that cannot key the text
};

// Small texts at fixed seeds: lessons with zero and <BT>, file prosigns,
// pauses, every display format, and the modes whose blocks or lines
// ebook2cw would otherwise key as <BT>.
const ModeRow kModes[] = {
    {.name = "code groups with zeros and <BT>", .args = {"-codeGroups", "-lesson=41", "-num=8"}},
    {.name = "code groups, LF",
     .args = {"-codeGroups", "-lesson=41", "-num=14", "-displayFormat=LF"}},
    {.name = "code groups, TAB",
     .args = {"-codeGroups", "-lesson=41", "-num=14", "-displayFormat=TAB"}},
    {.name = "code groups, LF_TAB",
     .args = {"-codeGroups", "-lesson=41", "-num=14", "-displayFormat=LF_TAB"}},
    {.name = "pauses and prosign delimiters",
     .args = {"-codeGroups", "-lesson=10", "-num=6", "-delimiter=<AR>|*", "-delimiterNum=1:2"}},
    {.name = "a prosign without a single character",
     .args = {"-codeGroups", "-lesson=12", "-num=5", "-delimiter=<HH>", "-delimiterNum=1:1"},
     .refusedBy = "morse"},
    {.name = "words from a word file", .args = {"-inFile=words.txt", "-num=8"}},
    {.name = "head copy spelled out", .args = {"-inFile=words.txt", "-num=4", "-headCopy=2"}},
    {.name = "mixed mode", .args = {"-inFile=words.txt", "-num=8", "-mixedMode=3", "-lesson=41"}},
    {.name = "text file", .args = {"-textFile=words.txt", "-num=8"}},
    {.name = "call signs", .args = {"-callSigns", "-lesson=41", "-num=6"}},
    {.name = "permutations", .args = {"-permute=p", "-lesson=3"}},
    {.name = "sending groups", .args = {"-send=12", "-num=4"}},
    {.name = "review blocks, earlier lessons asked for",
     .args = {"-review", "-lesson=5:6", "-num=2"},
     .answers = "y\n"},
    {.name = "lesson list blocks", .args = {"-lessonList", "-lesson=4", "-num=3"}},
};

std::vector<std::string> with(std::vector<std::string> args, std::vector<std::string> more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// What the learner's tutor is handed, both ways, or the refusal.
struct Handed {
  Outcome piped;
  Outcome toFile;
  bool fileWritten = false;
  std::string file;
};

Handed runBothWays(const ModeRow& row, const TutorProfile& tutor) {
  const std::vector<std::string> args =
      with(row.args, {"-seed=7", "-noLog", "-tutor=" + std::string(tutor.name)});
  Handed h;
  TempDir dir;
  dir.write("words.txt", kWords);
  h.piped = testing::runBinaryRedirected(args, dir.path(), row.answers);
  h.toFile = testing::runBinary(with(args, {"-outFile=practice.txt"}), dir.path(), row.answers);
  h.fileWritten = dir.exists("practice.txt");
  if (h.fileWritten) h.file = dir.read("practice.txt");
  return h;
}

TEST(TutorBinary, EveryModeEveryProfileKeyedAsWritten) {
  const bool haveEbook2cw = missingPrograms("ebook2cw sox multimon-ng").empty();
  const bool haveCw = missingPrograms("cw timeout").empty();
  if (!haveEbook2cw || !haveCw) GTEST_SKIP() << "ebook2cw, sox, multimon-ng or cw missing";
  for (const ModeRow& row : kModes) {
    std::string ebook2cwText;
    for (const TutorProfile& tutor : tutorProfiles()) {
      SCOPED_TRACE(std::string(row.name) + ", -tutor=" + std::string(tutor.name));
      const Handed h = runBothWays(row, tutor);
      if (tutor.name == row.refusedBy) {
        // Refused before anything is written: no text in the pipe, no file.
        EXPECT_EQ(h.piped.code, kExitFormat);
        EXPECT_EQ(h.piped.out, "");
        EXPECT_EQ(h.toFile.code, kExitFormat);
        EXPECT_FALSE(h.fileWritten);
        continue;
      }
      ASSERT_EQ(h.piped.code, kExitOk) << h.piped.err;
      ASSERT_EQ(h.toFile.code, kExitOk) << h.toFile.out;
      ASSERT_TRUE(h.fileWritten);
      const std::string& text = h.file;
      ASSERT_NE(text, "");
      // The pipe carries the practice alone: no notice, no question, the
      // same text as the file (the screen adds a line feed to a text
      // without one).
      EXPECT_EQ(h.piped.out, text.back() == '\n' ? text : text + "\n");
      EXPECT_EQ(text.find("Ø"), std::string::npos);

      if (tutor.name == "ebook2cw") {
        ebook2cwText = text;
        const testing::Ebook2cwRun keyed = keyWithEbook2cw(h.piped.out);
        EXPECT_EQ(keyed.warnings, "") << keyed.log;
        // Heard as written: no <BT> for a blank line or a line end, zero
        // as zero and never Ö, no prompt keyed.
        EXPECT_EQ(keyed.decoded, decoderView(text));
        EXPECT_EQ(keyed.decoded.find("Ö"), std::string::npos);
      } else if (tutor.name == "lcwo") {
        EXPECT_EQ(text, ebook2cwText);
      } else if (tutor.name == "cw" || tutor.name == "morse") {
        const testing::CwRun keyed = keyWithCw(h.piped.out);
        EXPECT_EQ(keyed.complaints, "");
        EXPECT_EQ(keyed.echo, h.piped.out);
        // cw keys these as signals of its own, never as the text's
        // characters (the morse profile's "&" means AS, which it is).
        const char* ownSignals = tutor.name == "cw" ? "<>!&^~|" : "<>!^~|";
        EXPECT_EQ(text.find_first_of(ownSignals), std::string::npos) << text;
      } else {
        EXPECT_EQ(text.find("|S"), std::string::npos) << text;
      }
    }
  }
}

}  // namespace
}  // namespace kc
