// Real decoders as the referee of the noise: multimon-ng reads our audio
// back at falling signal-to-noise ratios, and ebook2cw's noisy audio of
// the same text at the same ratio is the comparison. ebook2cw draws its
// noise afresh on every run and uses the same noise for every word of a
// run, so one run's errors go together: at 6 dB one run of 150 groups
// reads anywhere from 8 % to 42 % wrong (ours: 17 % to 23 % over seeds).
// Its side is therefore the mean of a few runs, and so is ours.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/conditions.h"
#include "conditionsMeasure.h"
#include "support/nullSink.h"
#include "support/testRun.h"
#include "util/random.h"

namespace kc {
namespace {

using testing::TempDir;

using testing::haveCommand;
using testing::multimonReads;

void writeWav(const std::string& name, const std::vector<float>& samples, int rate) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(name.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  sf_write_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(file);
}

// Edits (insertions, deletions, substitutions) from the key to the copy,
// over the key's length. Codes the decoder could not read ("<.-.-..>")
// count as one wrong character each.
double characterErrorRate(const std::string& key, const std::string& heard) {
  std::string copy;
  for (size_t i = 0; i < heard.size(); ++i) {
    if (heard[i] == '<') {
      const size_t close = heard.find('>', i);
      copy.push_back('*');
      if (close == std::string::npos) break;
      i = close;
    } else if (heard[i] == '\n') {
      copy.push_back(' ');
    } else {
      copy.push_back(heard[i]);
    }
  }
  while (!copy.empty() && copy.back() == ' ') copy.pop_back();
  std::vector<size_t> previous(copy.size() + 1), current(copy.size() + 1);
  for (size_t j = 0; j <= copy.size(); ++j) previous[j] = j;
  for (size_t i = 1; i <= key.size(); ++i) {
    current[0] = i;
    for (size_t j = 1; j <= copy.size(); ++j) {
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1,
                             previous[j - 1] + (key[i - 1] == copy[j - 1] ? 0 : 1)});
    }
    std::swap(previous, current);
  }
  return static_cast<double>(previous[copy.size()]) / static_cast<double>(key.size());
}

// Code groups of five letters and digits, drawn from a fixed seed.
std::string codeGroups(int count, uint64_t seed) {
  const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  Rng rng(seed);
  std::string text;
  for (int g = 0; g < count; ++g) {
    if (g > 0) text.push_back(' ');
    for (int k = 0; k < 5; ++k) text.push_back(chars[static_cast<size_t>(rng.rand(36))]);
  }
  return text;
}

double ourErrorRate(const TempDir& dir, const std::string& text, std::optional<double> snr,
                    double tone, int rate, uint64_t seed = 7, bool asOgg = false) {
  Conditions conditions;
  conditions.snrDb = snr;
  writeWav(dir.file("ours.wav"), testing::renderConditions(text, 20, tone, rate, conditions, seed),
           rate);
  if (!asOgg) return characterErrorRate(text, multimonReads(dir.file("ours.wav")));
  // Through the lossy coding ebook2cw's files always have: Vorbis at this
  // rate costs about 0.6 dB of the ratio.
  const std::string encode =
      "sox '" + dir.file("ours.wav") + "' '" + dir.file("ours.ogg") + "' 2>/dev/null";
  if (std::system(encode.c_str()) != 0) ADD_FAILURE() << "sox could not write Ogg";
  return characterErrorRate(text, multimonReads(dir.file("ours.ogg")));
}

TEST(ConditionsDecode, ErrorsRiseAsTheSignalSinksInNoise) {
  if (!haveCommand("multimon-ng") || !haveCommand("sox")) {
    GTEST_SKIP() << "multimon-ng or sox is not installed (make deps installs both)";
  }
  struct Case {
    const char* name;
    std::optional<double> snr;
    double least, most;  // character error rate
  };
  // The curve's shape as this decoder hears it: nothing lost down to
  // 10 dB, a few characters at 8 dB, most of them by 0 dB.
  const Case cases[] = {
      {.name = "clean", .snr = std::nullopt, .least = 0, .most = 0},
      {.name = "20 dB", .snr = 20, .least = 0, .most = 0},
      {.name = "12 dB", .snr = 12, .least = 0, .most = 0.01},
      {.name = "8 dB", .snr = 8, .least = 0.01, .most = 0.15},
      {.name = "5 dB", .snr = 5, .least = 0.15, .most = 0.6},
      {.name = "0 dB", .snr = 0, .least = 0.6, .most = 2},
  };
  TempDir dir;
  const std::string text = codeGroups(40, 3);
  double previous = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double errors = ourErrorRate(dir, text, c.snr, 600, 22050);
    EXPECT_GE(errors, c.least);
    EXPECT_LE(errors, c.most);
    EXPECT_GE(errors, previous);
    previous = errors;
  }
}

TEST(ConditionsDecode, NoEasierNorHarderThanEbook2cwAtTheSameRatio) {
  if (!haveCommand("multimon-ng") || !haveCommand("sox") || !haveCommand("ebook2cw")) {
    GTEST_SKIP() << "multimon-ng, sox or ebook2cw is not installed (make deps installs them)";
  }
  // ebook2cw's receiver filter is made for 8000 Hz around 800 Hz only; its
  // edges of 40 samples there are our 5 ms.
  struct Case {
    const char* name;
    double snr;
    // In character error rate: about four times the scatter of ebook2cw's
    // mean of three runs, so that a fault of ours shows and a run of
    // unlucky noise on its side does not. Over ten runs of 150 groups each
    // the means agree to 0.005 at 7 dB and 0.05 at 6 dB (ebook2cw's
    // scatter there is 0.03).
    double tolerance;
  };
  const Case cases[] = {
      {.name = "9 dB", .snr = 9, .tolerance = 0.05},
      {.name = "7 dB", .snr = 7, .tolerance = 0.15},
  };
  constexpr int kRuns = 3;
  TempDir dir;
  const std::string text = codeGroups(100, 11);
  dir.write("text.txt", text + "\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double ours = 0;
    for (int run = 0; run < kRuns; ++run) {
      ours +=
          ourErrorRate(dir, text, c.snr, 800, 8000, 7 + static_cast<uint64_t>(run), true) / kRuns;
    }
    double theirs = 0;
    for (int run = 0; run < kRuns; ++run) {
      const std::string command = "cd '" + dir.path() + "' && HOME='" + dir.path() +
                                  "' ebook2cw -s 8000 -w 20 -f 800 -R 40 -F 40 -B 500 -C 800 -N " +
                                  std::to_string(static_cast<int>(c.snr)) +
                                  " -c '' -O -o theirs text.txt >/dev/null 2>&1";
      ASSERT_EQ(std::system(command.c_str()), 0);
      theirs += characterErrorRate(text, multimonReads(dir.file("theirs.ogg"))) / kRuns;
    }
    EXPECT_NEAR(ours, theirs, c.tolerance) << "ours " << ours << ", ebook2cw " << theirs;
  }
}

}  // namespace
}  // namespace kc
