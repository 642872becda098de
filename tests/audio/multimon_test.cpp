// A real decoder as the client: multimon-ng's Morse demodulator reads our
// audio back (raw 16-bit mono at 22050 Hz, converted by sox). It prints
// the characters it hears with a space for each word gap, then a line feed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "audio/soundFile.h"
#include "support/testRun.h"

namespace kc {
namespace {

using testing::TempDir;

bool haveCommand(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string commandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  while (const size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  return out;
}

std::string multimonReads(const std::string& soundFile) {
  return commandOutput("sox '" + soundFile +
                       "' -t raw -r 22050 -e signed -b 16 -c 1 - 2>/dev/null | "
                       "multimon-ng -t raw -a MORSE_CW -q - 2>/dev/null");
}

TEST(Multimon, ReadsBackCodeGroupsAndWords) {
  if (!haveCommand("multimon-ng") || !haveCommand("sox")) {
    GTEST_SKIP() << "multimon-ng or sox is not installed (make deps installs both)";
  }
  struct Case {
    const char* name;
    std::string text;
    double wpm;
    std::string heard;
  };
  const std::string groups = "KMURE SNAPT LWI.J Z=FOY ,VG5/ Q92H3 8B?47 C1D6Ø X";
  const std::string groupsHeard = "KMURE SNAPT LWI.J Z=FOY ,VG5/ Q92H3 8B?47 C1D60 X \n";
  const std::string words = "CQ CQ DE W1AW <BT> THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG";
  const std::string wordsHeard = "CQ CQ DE W1AW = THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG \n";
  const Case cases[] = {
      {.name = "code groups at 15 wpm", .text = groups, .wpm = 15, .heard = groupsHeard},
      {.name = "code groups at 20 wpm", .text = groups, .wpm = 20, .heard = groupsHeard},
      {.name = "code groups at 25 wpm", .text = groups, .wpm = 25, .heard = groupsHeard},
      {.name = "words at 15 wpm", .text = words, .wpm = 15, .heard = wordsHeard},
      {.name = "words at 20 wpm", .text = words, .wpm = 20, .heard = wordsHeard},
      {.name = "words at 25 wpm", .text = words, .wpm = 25, .heard = wordsHeard},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioSettings settings;
    settings.wpm = c.wpm;
    settings.effectiveWpm = c.wpm;
    writeMorseAudio(dir.file("lesson.wav"), c.text, settings);
    EXPECT_EQ(multimonReads(dir.file("lesson.wav")), c.heard);
  }
}

}  // namespace
}  // namespace kc
