// A real decoder as the client: multimon-ng's Morse demodulator reads our
// audio back (raw 16-bit mono at 22050 Hz, converted by sox). It prints
// the characters it hears with a space for each word gap, then a line feed.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "audio/decoder.h"
#include "audio/soundFile.h"
#include "support/nullSink.h"
#include "support/testRun.h"

namespace kc {
namespace {

using testing::TempDir;

using testing::haveCommand;
using testing::multimonReads;

// sox here reads no MP3: libsndfile decodes it into a WAV first.
std::string asWav(const std::string& soundFile, const std::string& wavFile) {
  if (!soundFile.ends_with(".mp3")) return soundFile;
  SF_INFO in{};
  SNDFILE* from = sf_open(soundFile.c_str(), SFM_READ, &in);
  if (from == nullptr) return "";
  SF_INFO out{};
  out.samplerate = in.samplerate;
  out.channels = 1;
  out.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* to = sf_open(wavFile.c_str(), SFM_WRITE, &out);
  std::vector<float> block(8192);
  sf_count_t n = 0;
  while (to != nullptr && (n = sf_read_float(from, block.data(), 8192)) > 0)
    sf_write_float(to, block.data(), n);
  sf_close(from);
  if (to != nullptr) sf_close(to);
  return to != nullptr ? wavFile : "";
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
    for (const std::string name : {"lesson.wav", "lesson.mp3"}) {
      SCOPED_TRACE(std::string(c.name) + ", " + name);
      AudioSettings settings;
      settings.wpm = c.wpm;
      settings.effectiveWpm = c.wpm;
      writeMorseAudio(dir.file(name), c.text, settings);
      EXPECT_EQ(multimonReads(asWav(dir.file(name), dir.file("decoded.wav"))), c.heard);
    }
  }
}

// Sending practice shows the learner's own characters as typed, and its
// audio keys exactly those: "(" was keyed as the prosign AS, ")" as AR,
// "!" as VA, "&" as SOS and "$" as VE, because the audio read the text as
// internal prosign codes. Our decoder reads every row; multimon-ng, the
// real client, reads it too where it is installed.
TEST(Multimon, SendingPracticeIsHeardAsItIsShown) {
  const bool multimon = haveCommand("multimon-ng") && haveCommand("sox");
  struct Row {
    const char* name;
    std::string own;  // the learner's string
    std::string shown;
    std::string decoded;  // by our decoder, which writes zero as "Ø"
    std::string heard;    // by multimon-ng
  };
  const std::string zeros = "\u00D8\u00D8\u00D8\u00D8\u00D8";
  const std::string sk = "<SK><SK><SK><SK><SK>";
  const Row rows[] = {
      {.name = "open bracket", .own = "(", .shown = "(((((", .decoded = "(((((", .heard = "((((("},
      {.name = "close bracket", .own = ")", .shown = ")))))", .decoded = ")))))", .heard = ")))))"},
      {.name = "exclamation mark",
       .own = "!",
       .shown = "!!!!!",
       .decoded = "!!!!!",
       .heard = "!!!!!"},
      {.name = "ampersand", .own = "&", .shown = "&&&&&", .decoded = "&&&&&", .heard = "&&&&&"},
      {.name = "dollar", .own = "$", .shown = "$$$$$", .decoded = "$$$$$", .heard = "$$$$$"},
      {.name = "typed prosign", .own = "<sk>", .shown = sk, .decoded = sk, .heard = sk},
      {.name = "zero", .own = "0", .shown = zeros, .decoded = zeros, .heard = "00000"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const testing::Outcome o = testing::runInProcess(
        {"-send=0", "-num=1", "-cgLen=5:5", "-wpm=20", "-audio=a.wav", row.own}, dir.path());
    ASSERT_EQ(o.code, 0) << o.out;
    EXPECT_EQ(testing::lastLine(o.out), row.shown + " ");
    EXPECT_EQ(decodeFile(dir.file("a.wav")).text(), row.decoded);
    if (multimon) {
      EXPECT_EQ(multimonReads(dir.file("a.wav")), row.heard + " \n");
    }
  }
}

}  // namespace
}  // namespace kc
