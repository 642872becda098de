// A recording given to -score is read as the copy, with the fist report.
#include "app/decodeCommand.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "support/fistSignal.h"
#include "support/testRun.h"

namespace kc {
namespace {

TEST(SentCopy, DecodesARecordingIntoATemporaryCopy) {
  testing::TempDir dir;
  // The fist keys every dash at 2.0 dots against the standard 3.0, which is why the report closes
  // by asking for longer dashes.
  const testing::Fist fist{.wpm = 18, .dashDots = 2.0};
  ASSERT_TRUE(
      testing::writeWav(dir.file("sent.wav"), testing::keyFist("PARIS P", fist), fist.sampleRate));
  // The sent text ends in A N where the recording keys P; with no gap between them, A and N sound
  // as P, so the report names them as run together.
  dir.write("send.txt", "PARIS AN\n");
  // Declared outside the block so that, once the SentCopy is destroyed at its end, the test can
  // still check that its file is gone.
  std::string path;
  {
    const std::unique_ptr<SentCopy> sent = sentCopy(dir.file("sent.wav"), dir.file("send.txt"));
    ASSERT_NE(sent, nullptr);
    path = sent->path();
    std::ifstream copy(path);
    const std::string text((std::istreambuf_iterator<char>(copy)),
                           std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "PARIS P\n");
    EXPECT_EQ(sent->fistText(),
              "Speed: 18 wpm in the characters, 20 wpm overall.\n"
              "Dash:                   2.0 dots, spread 0.0 (3.0 is the standard)\n"
              "Gap inside characters:  1.0 dots, spread 0.0 (1.0)\n"
              "Gap between characters: 3.0 dots, spread 0.0 (3.0)\n"
              "Gap between words:      7.0 dots, spread 0.0 (7.0)\n"
              "Furthest off: your dash in A is 2.0 dots.\n"
              "Furthest off: your dash in P is 2.0 dots.\n"
              "Furthest off: your dash in R is 2.0 dots.\n"
              "Ran together: A N ran together into P.\n"
              "Hold your dashes longer (yours average 2.0 dots, 3.0 is the standard).\n");
  }
  EXPECT_NE(access(path.c_str(), F_OK), 0) << "the temporary copy is left behind";
  // copy.txt was never written, so there is no recording to decode and sentCopy gives null.
  EXPECT_EQ(sentCopy(dir.file("copy.txt"), dir.file("send.txt")), nullptr);
}

}  // namespace
}  // namespace kc
