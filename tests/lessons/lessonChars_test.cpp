/*
 * Checks how a -lesson value picks practice characters from lessonChars.txt or, when there is no
 * such file, from the built-in order. Each table case writes the file (or not) into a fresh
 * temporary directory and runs the program in process with -help=OPTIONS. It then compares either
 * the exit code and the exact output, or the cgList in the options listing. Successful cases then
 * call readLessonFileContent and selectLessons directly from that directory and check the chosen
 * characters and the first lesson. Two further tests check selectLessons' fields and that -send
 * ignores the file.
 */
#include <gtest/gtest.h>

#include <optional>

#include "lessons/lessonChars.h"
#include "prosigns/prosignCodes.h"
#include "support/changeDir.h"
#include "support/testRun.h"
#include "util/utf8.h"

namespace kc {
namespace {

using testing::ChangeDir;
using testing::runInProcess;
using testing::TempDir;
using testing::TestRun;

struct LessonCase {
  const char* name;
  const char* file;  // content of lessonChars.txt, or null for none
  const char* lesson;
  const char* cgList = "";
  int64_t lessonMin = 0;
  // -1 marks a case that must succeed, so cgList and lessonMin are checked; 0 or more is the exit
  // code expected along with the exact message.
  int code = -1;
  const char* message = "";
};

// Printed before the output of any run that has no lessonChars.txt, where the built-in order is
// used.
const std::string& kNotice = testing::kLessonNotice;
// The built-in order has 41 characters, so lesson 41, like lessons 0 and 1, selects them all.
constexpr char kAll[] = "KMURESNAPTLWI.JZ{FOY,VG5/Q92H38B?47C1D60X";

std::string withNotice(const char* text) { return std::string(kNotice) + text; }

TEST(ReadLessonCharFile, Table) {
  // Each range message is followed by the lessons that exist.
  const std::string builtInRange = "The lessons are 1 to 41, the built-in order.\n";
  // lessonMax in the message counts from 0: lesson 42 prints 41 and lesson 45 prints 44, against a
  // range of 41. This message already carries the notice, and the loop checks for it so that it is
  // not added twice.
  const std::string outOfRange41 =
      withNotice("Error: lessonMax (41) out of range(41)\n") + builtInRange;
  const std::string outOfRange44 = "Error: lessonMax (44) out of range(41)\n" + builtInRange;
  // Ranges pick lessons min to max, reversed or not: "3:5" gives U, R and E of the order, with
  // lessonMin 2 as U's index from 0. In a file, lessons count decoded characters, not bytes, so
  // "2:3" of äöüÉ gives ÖÜ.
  const LessonCase cases[] = {
      {.name = "all", .file = nullptr, .lesson = "0", .cgList = kAll},
      {.name = "one means all", .file = nullptr, .lesson = "1", .cgList = kAll},
      {.name = "1:1 means all", .file = nullptr, .lesson = "1:1", .cgList = kAll},
      {.name = "first two", .file = nullptr, .lesson = "2", .cgList = "KM"},
      {.name = "range", .file = nullptr, .lesson = "3:5", .cgList = "URE", .lessonMin = 2},
      {.name = "reversed range", .file = nullptr, .lesson = "5:3", .cgList = "URE", .lessonMin = 2},
      {.name = "0:b", .file = nullptr, .lesson = "0:4", .cgList = "KMUR"},
      {.name = "single lesson", .file = nullptr, .lesson = "4:4", .cgList = "R", .lessonMin = 3},
      {.name = "last lesson", .file = nullptr, .lesson = "41", .cgList = kAll},
      {.name = "one too many",
       .file = nullptr,
       .lesson = "42",
       .code = 1,
       .message = outOfRange41.c_str()},
      {.name = "far too many",
       .file = nullptr,
       .lesson = "45:3",
       .code = 1,
       .message = outOfRange44.c_str()},
      {.name = "empty max",
       .file = nullptr,
       .lesson = "3:",
       .code = 1,
       .message = "Error: lessonMax must be a positive integer.\n"},
      {.name = "empty min",
       .file = nullptr,
       .lesson = ":3",
       .code = 1,
       .message = "Error: lessonMin must be a positive integer.\n"},
      {.name = "letters",
       .file = nullptr,
       .lesson = "a",
       .code = 1,
       .message = "Error: lesson must be a positive integer.\n"},
      {.name = "negative",
       .file = nullptr,
       .lesson = "-2",
       .code = 1,
       .message = "Error: lesson must be a positive integer.\n"},
      {.name = "negative range",
       .file = nullptr,
       .lesson = "-2:3",
       .code = 1,
       .message = "Error: lessonMin and lessonMax must be positive integers.\n"},
      {.name = "three parts",
       .file = nullptr,
       .lesson = "1:2:3",
       .code = 1,
       .message = "Error: Invalid format. Expected  lesson or lessonMin:lessonMax\n"},
      {.name = "file with prosigns",
       .file = "k m u\n<bt> = -\n",
       .lesson = "0",
       .cgList = "KMU{{%"},
      {.name = "clean-up table", .file = "a!#$%&*()_{}`|[]", .lesson = "0", .cgList = "A#)) {}[]"},
      {.name = "crlf line ends", .file = "ab\r\ncd\r\n", .lesson = "0", .cgList = "ABCD"},
      {.name = "unicode counts characters",
       .file = "äöüÉ",
       .lesson = "2:3",
       .cgList = "ÖÜ",
       .lessonMin = 1},
      {.name = "white space only",
       .file = " \n\t",
       .lesson = "0",
       .code = 1,
       .message = "Error: lessonChars.txt file is empty of valid characters.\n"},
      {.name = "removed only, lesson 2",
       .file = "!$&",
       .lesson = "2",
       .code = 1,
       .message = "Error: lessonMax (1) out of range(0)\nlessonChars.txt holds no lesson "
                  "character.\n"},
      {.name = "past the end of the file",
       .file = "kmu",
       .lesson = "5",
       .code = 1,
       .message = "Error: lessonMax (4) out of range(3)\nThe lessons are 1 to 3, the characters of "
                  "lessonChars.txt.\n"},
  };
  for (const LessonCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.file != nullptr) dir.write("lessonChars.txt", c.file);
    // -help=OPTIONS prints the settings after selection, so the cgList the lesson produced can be
    // read from the output.
    const auto o = runInProcess({"-lesson=" + std::string(c.lesson), "-help=OPTIONS"}, dir.path());
    const std::string notice = c.file == nullptr ? kNotice : "";
    if (c.code >= 0) {
      EXPECT_EQ(o.code, c.code);
      // The notice is added to an expected message only when no file was written and the message
      // does not already start with it.
      const std::string expected =
          std::string(c.message).rfind(kNotice, 0) == 0 ? c.message : notice + c.message;
      EXPECT_EQ(o.out, expected);
      continue;
    }
    // The OPTIONS listing shows the cgList that the selection replaced,
    // its prosign codes written as text.
    EXPECT_NE(o.out.find("\ncgList=" + prosignText(c.cgList) + "\n"), std::string::npos) << o.out;
    // The first lesson of the range, counted from 0, where review's
    // question about earlier lessons starts.
    SelectedLessons selection;
    {
      // The run read lessonChars.txt from dir, so the direct calls must read from there too.
      ChangeDir cd(dir.path());
      const std::optional<std::string> content = readLessonFileContent();
      EXPECT_EQ(content.has_value(), c.file != nullptr);
      // A null content pointer makes selectLessons use the built-in order, as the run did without
      // a file.
      selection = selectLessons(c.lesson, content ? &*content : nullptr);
    }
    EXPECT_EQ(selection.min, c.lessonMin);
    EXPECT_EQ(selection.chars, c.cgList);
  }
}

TEST(SelectLessons, KeepsWholeOrderAndMinimum) {
  const SelectedLessons selection = selectLessons("3:5", nullptr);
  // order keeps the whole built-in order, while min and max are the chosen lessons counted from 0:
  // "3:5" gives 2 and 4.
  EXPECT_EQ(selection.chars, "URE");
  EXPECT_EQ(encodeUtf8(selection.order), kAll);
  EXPECT_EQ(selection.min, 2);
  EXPECT_EQ(selection.max, 4);
}

TEST(ReadLessonCharFile, SendIgnoresTheFile) {
  TempDir dir;
  dir.write("lessonChars.txt", "XYZ");
  // With -send the file "XYZ" is ignored and the run exits with kExitFailure. The listing still
  // shows every character of the built-in order as its cgList.
  const auto o = runInProcess({"-send=1", "-lesson=0", "-help=OPTIONS"}, dir.path());
  EXPECT_EQ(o.code, kExitFailure);
  // No notice of the built-in order either: send groups always use it.
  EXPECT_TRUE(o.out.starts_with("\n\t\tYour command line plus default values")) << o.out;
  EXPECT_NE(o.out.find("\ncgList=" + prosignText(selectLessons("0", nullptr).chars) + "\n"),
            std::string::npos)
      << o.out;
}

}  // namespace
}  // namespace kc
