/*
 * Tests printStrBuf, which lays practice text out for the screen or a file. Each case builds a
 * fresh TestRun and sets Settings fields such as displayFormat, send or outFile. It then calls
 * printStrBuf with the run's console and an optional ofstream, and checks the returned status, the
 * captured screen text and, through a TempDir, the file's contents. A status of 0 means success; a
 * failed write returns 9 after printing the system's message.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "output/output.h"
#include "support/testRun.h"

namespace kc {
namespace {

using testing::TempDir;
using testing::TestRun;

// Builds n five-letter groups, each followed by a space, so groups(25) is 150 bytes for the layout
// to wrap.
std::string groups(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "ABCDE ";
  return text;
}

// One laid-out line of groups joined by single blanks, with an optional trailing blank; line(12,
// false) is 12 × 5 + 11 = 71 characters, the width at which the default layout breaks.
std::string line(int groupsOnLine, bool trailingSpace) {
  std::string text;
  for (int i = 0; i < groupsOnLine; ++i) text += (i ? " " : "") + std::string("ABCDE");
  return trailingSpace ? text + " " : text;
}

struct LayoutCase {
  const char* name;
  std::string text;
  const char* format;  // displayFormat
  std::string expected;
};

TEST(PrintStrBuf, LayoutTable) {
  const std::string l12 = line(12, false);
  // Expected texts leave out the final line feed, which the loop appends before comparing.
  const LayoutCase cases[] = {
      {"breaks after 71", groups(25), "", l12 + "\n" + l12 + "\n" + line(1, true)},
      {"LF gives three empty lines", groups(13), "LF", l12 + "\n\n\n\n" + line(1, true)},
      {"TAB", groups(13), "TAB",
       "ABCDE\tABCDE\tABCDE\tABCDE\tABCDE\tABCDE\tABCDE\tABCDE\tABCDE\t"
       "ABCDE\tABCDE\tABCDE\nABCDE"},
      {"LF_TAB", "ABCDE \nAB ", "LF_TAB", "ABCDE\t\n\nAB"},
      {"space collapse", "A  B   C    D", "", "A B  C  D"},
      {"input line feed resets the count", "AB\n" + groups(13), "",
       "AB\n" + l12 + "\n" + line(1, true)},
      {"long word is not split", std::string(80, 'X') + " Y", "", std::string(80, 'X') + "\nY"},
      {"prosigns count one", std::string(71, '{') + " A", "",
       [] {
         // Each "{" code prints as <BT> but counts as one character, so 71 of them fill a line and
         // A starts the next.
         std::string s;
         for (int i = 0; i < 71; ++i) s += "<BT>";
         return s + "\nA";
       }()},
      {"zero and codes", "{0( ", "", "<BT>Ø<AS> "},
      {"pause digits are not zeros", "A |S250 B0", "", "A |S250 BØ"},
      {"unicode counts characters", std::string(70, 'A') + "ÄÖ X", "",
       std::string(70, 'A') + "ÄÖ\nX"},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh TestRun per case keeps one case's screen text out of the next comparison.
    TestRun t;
    Settings& s = t.run.settings;
    s.displayFormat = c.format;
    EXPECT_EQ(printStrBuf(s, t.run.console, nullptr, c.text), 0);
    EXPECT_EQ(t.out.str(), c.expected + "\n");
  }
}

// With send set, the screen shows the codes as they are, except that zero becomes Ø. The file gets
// the raw text without any added line feed.
TEST(PrintStrBuf, SendKeepsCodesInTheFileButNotOnScreen) {
  TempDir dir;
  TestRun t;
  t.run.settings.send = "1";
  EXPECT_EQ(printStrBuf(t.run.settings, t.run.console, nullptr, "{0"), 0);
  EXPECT_EQ(t.out.str(), "{Ø\n");
  std::ofstream f(dir.file("out"));
  EXPECT_EQ(printStrBuf(t.run.settings, t.run.console, &f, "{0"), 0);
  f.close();
  EXPECT_EQ(dir.read("out"), "{0");
}

// Sending practice for a tutor once turned "(" into <AS> and "[" into <SK>.
TEST(PrintStrBuf, SendPunctuationStaysItselfForATutor) {
  const struct {
    const char* tutor;
    const char* text;
    const char* expected;
  } cases[] = {
      {"plain", "([ ]) <AS>0", "([ ]) <AS>0\n"},
      {"morse", "() <BT>0 ^AR", "() =0 +\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tutor);
    TestRun t;
    t.run.settings.send = "9";
    t.run.settings.tutor = c.tutor;
    EXPECT_EQ(printStrBuf(t.run.settings, t.run.console, nullptr, c.text), 0);
    EXPECT_EQ(t.out.str(), c.expected);
  }
}

// Empty text bound for a file writes nothing to it and shows kNothingToShow, while on the screen
// it yields a single line feed.
TEST(PrintStrBuf, EmptyTextForAFileIsReported) {
  TempDir dir;
  TestRun t;
  std::ofstream f(dir.file("out"));
  EXPECT_EQ(printStrBuf(t.run.settings, t.run.console, &f, ""), 0);
  f.close();
  EXPECT_EQ(t.out.str(), kNothingToShow);
  EXPECT_EQ(dir.read("out"), "");
  TestRun screen;
  EXPECT_EQ(printStrBuf(screen.run.settings, screen.run.console, nullptr, ""), 0);
  EXPECT_EQ(screen.out.str(), "\n");
}

// /dev/full opens but rejects every write with "No space left on device", so printStrBuf must
// report status 9 and the outFile name. Systems without it skip the test.
TEST(PrintStrBuf, FullDeviceIsAFailedWrite) {
  std::ofstream f("/dev/full");
  if (!f.is_open()) GTEST_SKIP() << "no /dev/full here";
  TestRun t;
  t.run.settings.outFile = "/dev/full";
  EXPECT_EQ(printStrBuf(t.run.settings, t.run.console, &f, "ABCDE "), 9);
  EXPECT_EQ(t.out.str(),
            "No space left on device\nCan't write </dev/full>: No space left on device.\n");
}

}  // namespace
}  // namespace kc
