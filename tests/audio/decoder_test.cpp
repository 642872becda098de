// The decoder on the program's own audio and on recordings it must refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "audio/decoder.h"
#include "audio/keyer.h"
#include "audio/soundFile.h"
#include "core/exitCodes.h"
#include "core/refusal.h"
#include "support/fistSignal.h"
#include "support/testRun.h"

namespace kc {
namespace {

TEST(Decoder, CodesReadAsTheProgramWritesThem) {
  struct Row {
    const char* name;
    const char* code;
    const char* text;
  };
  const Row rows[] = {
      {.name = "letter", .code = "--.-", .text = "Q"},
      {.name = "digit zero as written in practice text", .code = "-----", .text = "Ø"},
      {.name = "digit", .code = "....-", .text = "4"},
      {.name = "equals sign is BT", .code = "-...-", .text = "<BT>"},
      {.name = "plus sign is AR", .code = ".-.-.", .text = "<AR>"},
      {.name = "SK, not its twin VA", .code = "...-.-", .text = "<SK>"},
      {.name = "VE before the accented letter", .code = "...-.", .text = "<VE>"},
      {.name = "prosign of its own", .code = "-.-.-", .text = "<KA>"},
      {.name = "SOS", .code = "...---...", .text = "<SOS>"},
      {.name = "ampersand stays itself", .code = ".-...", .text = "&"},
      {.name = "hyphen stays itself", .code = "-....-", .text = "-"},
      {.name = "shared accented code reads as the first letter", .code = ".-.-", .text = "Ä"},
      {.name = "punctuation", .code = "..--..", .text = "?"},
      {.name = "unknown pattern", .code = "..--.-.", .text = "*"},
      {.name = "eight dots is HH", .code = "........", .text = "<HH>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(textOfCode(row.code), row.text);
  }
}

std::vector<float> keyed(const std::string& text, double wpm, double effectiveWpm, double tone,
                         int rate) {
  Keyer keyer(text, morseTiming(wpm, effectiveWpm), tone, rate);
  std::vector<float> samples(static_cast<size_t>(keyer.totalSamples()));
  keyer.render(samples);
  return samples;
}

// Every character of the program's own audio is read back, at every speed
// a learner practises, with its Farnsworth spacing and tone.
TEST(Decoder, ReadsTheKeyersAudioExactly) {
  struct Row {
    const char* name;
    double wpm, effectiveWpm, tone;
    int rate;
  };
  const std::string text =
      "CQ DE W1AW <BT> 5NN Ø73 KMURE SNAPT LWI.J ,VG5/ Q92H3 8B?47 <AR> HI <SK>";
  const Row rows[] = {
      {.name = "10 wpm", .wpm = 10, .effectiveWpm = 10, .tone = 600, .rate = 8000},
      {.name = "18 wpm, Farnsworth 5", .wpm = 18, .effectiveWpm = 5, .tone = 700, .rate = 8000},
      {.name = "25 wpm at 22050 Hz", .wpm = 25, .effectiveWpm = 25, .tone = 450, .rate = 22050},
      {.name = "30 wpm, Farnsworth 12", .wpm = 30, .effectiveWpm = 12, .tone = 1100, .rate = 8000},
      {.name = "40 wpm", .wpm = 40, .effectiveWpm = 40, .tone = 800, .rate = 8000},
      {.name = "40 wpm, Farnsworth 10", .wpm = 40, .effectiveWpm = 10, .tone = 320, .rate = 8000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Decoding d =
        decodeSamples(keyed(text, row.wpm, row.effectiveWpm, row.tone, row.rate), row.rate, "t");
    EXPECT_EQ(d.text(), text);
    EXPECT_NEAR(d.toneHz, row.tone, 3);
  }
}

// The sender's own gaps and speed, not the standard's.
TEST(Decoder, FollowsTheSendersTiming) {
  using testing::Fist;
  struct Row {
    const char* name;
    Fist fist;
  };
  const std::string text = "PARIS QTH ANTENNA 599 TU <BT> WX SUNNY";
  const Row rows[] = {
      {.name = "speed doubles mid-way", .fist = {.wpm = 14, .laterWpm = 28}},
      {.name = "speed falls mid-way", .fist = {.wpm = 30, .laterWpm = 18}},
      {.name = "long lead-in silence", .fist = {.wpm = 20, .leadSeconds = 7}},
      {.name = "short character gaps", .fist = {.wpm = 20, .characterUnits = 2.2, .wordUnits = 5}},
      {.name = "long dashes and wide words",
       .fist = {.wpm = 16, .dashDots = 4, .characterUnits = 4, .wordUnits = 12}},
      {.name = "heavy dots", .fist = {.wpm = 22, .dashDots = 2.4, .insideDots = 0.7}},
      {.name = "speed drifting up by a third", .fist = {.wpm = 15, .drift = -0.25}},
      {.name = "a low tone at 48 kHz", .fist = {.wpm = 25, .toneHz = 340, .sampleRate = 48000}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<float> samples = testing::keyFist(text, row.fist);
    EXPECT_EQ(decodeSamples(samples, row.fist.sampleRate, "t").text(), text);
  }
}

TEST(Decoder, ListsUnknownPatternsWithTheirCode) {
  // "..--.-." has no character: it reads as "*" and is listed.
  testing::Fist fist{.wpm = 20, .leadSeconds = 1};
  const std::vector<float> samples = testing::keyFist("AB <SOS> C", fist);
  Decoding d = decodeSamples(samples, fist.sampleRate, "t");
  ASSERT_EQ(d.text(), "AB <SOS> C");
  d.characters[1].text = textOfCode("..--.-.");
  d.characters[1].code = "..--.-.";
  const double start = d.marks[d.characters[1].firstMark].start;
  // A (5 dots) and a character gap (3) come before it.
  EXPECT_NEAR(start, 1 + 0.06 * (5 + 3), 0.005);
  EXPECT_EQ(d.text(), "A* <SOS> C");
  EXPECT_EQ(unknownListing(d), "* at 1.5 s: ..--.-.\n");
}

std::vector<float> tone(double seconds, double hz, int rate, double level) {
  std::vector<float> samples(static_cast<size_t>(seconds * rate));
  for (size_t n = 0; n < samples.size(); ++n) {
    samples[n] = static_cast<float>(
        level * std::sin(2 * std::numbers::pi * hz * static_cast<double>(n) / rate));
  }
  return samples;
}

std::vector<float> noise(double seconds, int rate, double level) {
  std::mt19937 random(7);
  std::vector<float> samples(static_cast<size_t>(seconds * rate));
  for (float& x : samples) {
    x = static_cast<float>(level * (static_cast<double>(random()) / 4294967296.0 - 0.5));
  }
  return samples;
}

std::vector<float> mixed(std::vector<float> a, const std::vector<float>& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) a[i] += b[i];
  return a;
}

TEST(Decoder, RefusesRecordingsWithoutMorse) {
  struct Row {
    const char* name;
    std::vector<float> samples;
    std::string message;
  };
  const int rate = 8000;
  const testing::Fist a{.wpm = 20, .toneHz = 600};
  const testing::Fist b{.wpm = 23, .toneHz = 900, .seed = 3};
  const Row rows[] = {
      {.name = "silence",
       .samples = std::vector<float>(rate * 3, 0.0f),
       .message = "\nError: rec is silent: there is nothing to decode.\n"},
      {.name = "nothing at all",
       .samples = {},
       .message = "\nError: rec is silent: there is nothing to decode.\n"},
      {.name = "noise only",
       .samples = noise(5, rate, 0.5),
       .message = "\nError: rec holds no steady tone between 300 Hz and 1200 Hz: record the "
                  "practice oscillator clearly above the noise.\n"},
      {.name = "a tone outside the band",
       .samples = tone(3, 2000, rate, 0.5),
       .message = "\nError: rec holds no steady tone between 300 Hz and 1200 Hz: record the "
                  "practice oscillator clearly above the noise.\n"},
      {.name = "a tone never keyed",
       .samples = tone(4, 700, rate, 0.5),
       .message = "\nError: rec holds a steady 700 Hz tone that is never keyed: there are no "
                  "dots or dashes to read.\n"},
      {.name = "a carrier in noise",
       .samples = mixed(tone(4, 500, rate, 0.3), noise(4, rate, 0.3)),
       .message = "\nError: rec holds a steady 500 Hz tone that is never keyed: there are no "
                  "dots or dashes to read.\n"},
      {.name = "two senders at once",
       .samples =
           mixed(testing::keyFist("CQ CQ DE K1ABC", a), testing::keyFist("TEST DE W9XYZ", b)),
       .message = "\nError: rec holds two tones at once (600 Hz and 900 Hz): record one signal "
                  "at a time.\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      decodeSamples(row.samples, rate, "rec");
      ADD_FAILURE() << "not refused";
    } catch (const Refusal& refusal) {
      EXPECT_EQ(refusal.exitCode, kExitRecording);
      EXPECT_EQ(refusal.message, row.message);
    }
  }
}

TEST(Decoder, ReadsSoundFilesAndRefusesOthers) {
  testing::TempDir dir;
  const std::string text = "VVV DE DL1ABC <AR>";
  for (const std::string name : {"a.wav", "a.flac", "a.ogg", "a.mp3"}) {
    SCOPED_TRACE(name);
    AudioSettings settings;
    settings.wpm = 24;
    settings.effectiveWpm = 18;
    writeMorseAudio(dir.file(name), text, settings);
    EXPECT_EQ(decodeFile(dir.file(name)).text(), text);
  }
  dir.write("notes.wav", "CQ CQ DE W1AW\n");
  struct Row {
    const char* name;
    std::string file;
    int exitCode;
    std::string message;
  };
  const Row rows[] = {
      {.name = "text in a .wav",
       .file = dir.file("notes.wav"),
       .exitCode = kExitRecording,
       .message = "\nError: " + dir.file("notes.wav") +
                  " is not a sound file keyclacker can read (Format not recognised.).\n"},
      {.name = "missing file",
       .file = dir.file("none.wav"),
       .exitCode = kExitFailure,
       .message =
           "\nError: cannot open " + dir.file("none.wav") + ": No such file or directory.\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      decodeFile(row.file);
      ADD_FAILURE() << "not refused";
    } catch (const Refusal& refusal) {
      EXPECT_EQ(refusal.exitCode, row.exitCode);
      EXPECT_EQ(refusal.message, row.message);
    }
  }
}

}  // namespace
}  // namespace kc
