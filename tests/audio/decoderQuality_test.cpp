// How well the decoder reads: recordings made with known keys (clean and
// with a human hand, in noise, at several speeds and tones) decoded and
// compared with their keys, with multimon-ng's Morse decoder on the same
// files as the baseline that every row must beat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "audio/decoder.h"
#include "support/fistSignal.h"
#include "support/nullSink.h"
#include "support/testRun.h"

namespace kc {
namespace {

using testing::Fist;

const std::string kGroups =
    "KMURE SNAPT LWI.J Z<BT>FOY ,VG5/ Q92H3 8B?47 C1D6Ø XKMUR ESNAP TLWI. JZ<BT>FO Y,VG5 /Q92H 3 "
    "8B?4 "
    "7C1D6 ØXABC";
const std::string kWords =
    "CQ CQ DE W1AW THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 599 TU <AR> 73 ES GL <SK>";

double errorRate(const std::string& key, const std::string& read) {
  return static_cast<double>(testing::characterErrors(key, read)) /
         static_cast<double>(testing::symbolsOf(key).size());
}

using testing::haveCommand;

// multimon-ng's reading of a WAV file as this program writes text: its
// words with a space after each, on one line.
std::string multimonWrites(const std::string& wav) {
  std::string out = testing::multimonReads(wav);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  // It writes the program's zero and BT the plain way.
  std::string written;
  for (const char c : out)
    written += c == '0'   ? std::string("\u00D8")
               : c == '=' ? std::string("<BT>")
                          : std::string(1, c);
  return written;
}

struct FistCase {
  const char* name;
  Fist fist;
  double allowed;  // share of characters that may be wrong
};

TEST(DecoderQuality, HumanFistAtEverySpeedAndNoise) {
  const FistCase cases[] = {
      {"10 wpm clean", {.wpm = 10, .drift = 0.2, .jitter = 0.2, .seed = 1}, 0.02},
      {"20 wpm clean", {.wpm = 20, .drift = 0.2, .jitter = 0.2, .seed = 2}, 0.02},
      {"35 wpm clean", {.wpm = 35, .drift = 0.2, .jitter = 0.2, .seed = 3}, 0.02},
      {"10 wpm +6 dB", {.wpm = 10, .drift = 0.2, .jitter = 0.2, .snrDb = 6, .seed = 4}, 0.03},
      {"20 wpm +6 dB", {.wpm = 20, .drift = 0.2, .jitter = 0.2, .snrDb = 6, .seed = 5}, 0.03},
      {"35 wpm +6 dB", {.wpm = 35, .drift = 0.2, .jitter = 0.2, .snrDb = 6, .seed = 6}, 0.03},
      {"10 wpm 0 dB", {.wpm = 10, .drift = 0.2, .jitter = 0.2, .snrDb = 0, .seed = 7}, 0.10},
      {"20 wpm 0 dB", {.wpm = 20, .drift = 0.2, .jitter = 0.2, .snrDb = 0, .seed = 8}, 0.10},
      {"25 wpm 0 dB", {.wpm = 25, .drift = 0.2, .jitter = 0.2, .snrDb = 0, .seed = 10}, 0.10},
      {"35 wpm 0 dB", {.wpm = 35, .drift = 0.2, .jitter = 0.2, .snrDb = 0, .seed = 9}, 0.10},
  };
  const bool baseline = haveCommand("multimon-ng") && haveCommand("sox");
  if (!baseline) std::printf("multimon-ng or sox is missing: no baseline to compare with\n");
  testing::TempDir dir;
  for (const FistCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& key : {kGroups, kWords}) {
      const std::vector<float> samples = testing::keyFist(key, c.fist);
      const std::string read = decodeSamples(samples, c.fist.sampleRate, "test").text();
      const double rate = errorRate(key, read);
      EXPECT_LE(rate, c.allowed) << read;
      if (!baseline) continue;
      ASSERT_TRUE(testing::writeWav(dir.file("fist.wav"), samples, c.fist.sampleRate));
      const std::string theirs = multimonWrites(dir.file("fist.wav"));
      const double theirRate = std::min(1.0, errorRate(key, theirs));
      std::printf("%-14s ours %5.1f%%  multimon-ng %5.1f%%\n", c.name, 100 * rate, 100 * theirRate);
      EXPECT_LE(rate, theirRate) << "multimon-ng read: " << theirs;
    }
  }
}

// Another program's keyer, with its own noise, as foreign input.
TEST(DecoderQuality, ReadsEbook2cwsAudio) {
  if (!haveCommand("ebook2cw")) GTEST_SKIP() << "ebook2cw is not installed (make deps installs it)";
  struct Row {
    const char* name;
    std::string options;
    double allowed;
  };
  const Row rows[] = {
      {.name = "22 wpm at 650 Hz", .options = "-w 22 -f 650", .allowed = 0},
      {.name = "30 wpm, Farnsworth 12", .options = "-w 30 -e 12 -f 800", .allowed = 0},
      // Its noise is filtered around 800 Hz, the one centre it offers, and
      // is drawn afresh on every run: the noisy row stays where the decoder
      // reads every character, so that it never fails by chance.
      {.name = "15 wpm at +6 dB", .options = "-w 15 -f 800 -N 6", .allowed = 0.03},
  };
  const std::string key = "CQ CQ DE DL1ABC KMURE SNAPT LWI.J ZFOY, VG5/ Q92H3 8B?47 C1D6 XQ";
  testing::TempDir dir;
  dir.write("text.txt", key + "\n");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // ebook2cw keeps its settings in $HOME and writes beside itself.
    const std::string command = "cd '" + dir.path() + "' && HOME='" + dir.path() + "' ebook2cw " +
                                row.options + " -o keyed text.txt >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string read = decodeFile(dir.file("keyed0000.mp3")).text();
    EXPECT_LE(errorRate(key, read), row.allowed) << read;
  }
}

// A keyer that starts its oscillator afresh for every element, each at
// phase zero, keys "CQ DE" at 22 wpm and 650 Hz.
std::vector<float> restartedTone(int rate) {
  const double unit = 1.2 / 22;
  std::vector<float> samples(static_cast<size_t>(5 * unit * rate));
  for (const std::string code : {"-.-.", "--.-", "", "-..", "."}) {
    samples.resize(samples.size() + static_cast<size_t>((code.empty() ? 4 : 2) * unit * rate));
    for (const char element : code) {
      const auto length = static_cast<size_t>((element == '-' ? 3 : 1) * unit * rate);
      for (size_t n = 0; n < length; ++n) {
        // Edges of 3 ms, so that the keying does not click.
        const double edge = std::min({1.0, static_cast<double>(n) / (0.003 * rate),
                                      static_cast<double>(length - n) / (0.003 * rate)});
        const double t = static_cast<double>(n) / rate;
        samples.push_back(
            static_cast<float>(0.5 * edge * std::sin(2 * std::numbers::pi * 650 * t)));
      }
      samples.resize(samples.size() + static_cast<size_t>(unit * rate));
    }
  }
  samples.resize(samples.size() + static_cast<size_t>(5 * unit * rate));
  return samples;
}

TEST(DecoderQuality, ReadsAToneStartedAfreshForEachElement) {
  EXPECT_EQ(decodeSamples(restartedTone(8000), 8000, "t").text(), "CQ DE");
}

}  // namespace
}  // namespace kc
