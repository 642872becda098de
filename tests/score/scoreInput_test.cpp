/*
 * Checks which files readScoreText turns into symbols and which it refuses. Each refusal carries
 * kExitScoreInput and a message that names the file and the cause.
 */
#include <gtest/gtest.h>

#include "core/exitCodes.h"
#include "core/refusal.h"
#include "score/scoreInput.h"
#include "support/testRun.h"
#include "util/utf8.h"

namespace kc {
namespace {

using testing::TempDir;

TEST(ReadScoreText, RefusesWhatCannotBeScored) {
  TempDir dir;
  // Lower case comes back as upper case and the final newline is dropped, which gives "KMR ES".
  dir.write("copy.txt", "kmr es\n");
  dir.write("empty.txt", "");
  dir.write("blank.txt", " \n\t|S250\n");
  // The NUL after KM is the control byte reported at column 3.
  dir.write("binary.txt", std::string("KM\0\x01", 4));
  // The lone \xD8 byte at column 2 is what makes this file invalid UTF-8.
  dir.write("latin1.txt", "K\xD8M");
  // One byte past kMaxScoreTextBytes, which the message gives as 16 MB.
  dir.write("huge.txt", std::string(kMaxScoreTextBytes + 1, 'E'));
  const struct {
    const char* file;
    std::string result;
  } cases[] = {
      {"copy.txt", "KMR ES"},
      {"missing.txt", "\nError: the copy " + dir.file("missing.txt") +
                          " cannot be read: No such file or directory.\n"},
      {"", "\nError: the copy " + dir.file("") + " cannot be read: Is a directory.\n"},
      {"empty.txt",
       "\nError: the copy " + dir.file("empty.txt") + " holds no characters to score.\n"},
      {"blank.txt",
       "\nError: the copy " + dir.file("blank.txt") + " holds no characters to score.\n"},
      {"binary.txt",
       "\nError: the copy " + dir.file("binary.txt") +
           " is not text (a control byte at line 1, column 3): is it a binary file?\n"},
      {"latin1.txt", "\nError: the copy " + dir.file("latin1.txt") +
                         " is not UTF-8 text (an invalid byte at line 1, column 2). Save it as "
                         "UTF-8 and try again.\n"},
      {"huge.txt", "\nError: the copy " + dir.file("huge.txt") +
                       " is larger than 16 MB: is it the right file?\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::string result;
    // A refusal's message is stored where the text would be, so one comparison checks both kinds
    // of case.
    try {
      result = encodeUtf8(readScoreText(dir.file(c.file), "copy"));
    } catch (const Refusal& e) {
      EXPECT_EQ(e.exitCode, kExitScoreInput);
      result = e.message;
    }
    EXPECT_EQ(result, c.result);
  }
}

}  // namespace
}  // namespace kc
