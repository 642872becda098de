// Whole runs that make audio, in-process: the speeds the options ask for
// reach the sound, and -minutes cuts the text where its audio first lasts
// the time asked.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audio/keyer.h"
#include "audio/soundFile.h"
#include "audio/timing.h"
#include "core/exitCodes.h"
#include "support/testRun.h"

namespace kc {
namespace {

using testing::banner;
using testing::kLessonNotice;
using testing::lastLine;
using testing::Outcome;
using testing::runBinaryRedirected;
using testing::runInProcess;
using testing::TempDir;

int64_t framesOf(const std::string& name) {
  SF_INFO info = {};
  SNDFILE* file = sf_open(name.c_str(), SFM_READ, &info);
  EXPECT_NE(file, nullptr) << name;
  if (file == nullptr) return -1;
  sf_close(file);
  return info.frames;
}

// The audio lasts what the printed text lasts keyed at -wpm with its gaps
// stretched to -farnsworth: a run that keyed at -wpm alone was shorter.
TEST(AudioRun, SpeedsReachTheSound) {
  struct Row {
    const char* name;
    std::vector<std::string> speeds;
    double wpm, effective;
  };
  const Row rows[] = {
      {.name = "-wpm alone", .speeds = {"-wpm=25"}, .wpm = 25, .effective = 25},
      {.name = "-farnsworth below -wpm",
       .speeds = {"-wpm=25", "-farnsworth=10"},
       .wpm = 25,
       .effective = 10},
      {.name = "-farnsworth equal to -wpm",
       .speeds = {"-wpm=18", "-farnsworth=18"},
       .wpm = 18,
       .effective = 18},
      {.name = "-farnsworth 1", .speeds = {"-wpm=30", "-farnsworth=1"}, .wpm = 30, .effective = 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    std::vector<std::string> args = {"-codeGroups", "-lesson=4", "-num=4", "-audio=a.wav"};
    args.insert(args.end(), row.speeds.begin(), row.speeds.end());
    const Outcome o = runInProcess(args, dir.path());
    ASSERT_EQ(o.code, 0) << o.out;
    const std::string text = lastLine(o.out);
    ASSERT_FALSE(text.empty());
    const int rate = soundFormatFor("a.wav")->sampleRate;
    const Keyer expected(text, morseTiming(row.wpm, row.effective), 600, rate);
    EXPECT_EQ(framesOf(dir.file("a.wav")), expected.totalSamples()) << text;
    if (row.effective < row.wpm) {
      const Keyer atWpm(text, morseTiming(row.wpm, row.wpm), 600, rate);
      EXPECT_GT(expected.totalSamples(), atWpm.totalSamples() + rate);
    }
  }
}

// The last whitespace-separated item of a text, and the text before it.
std::string withoutLastItem(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  const size_t space = text.find_last_of(" \n");
  return space == std::string::npos ? "" : text.substr(0, space);
}

// -minutes keeps the items up to the first whose end makes the text last
// the time asked: the text lasts at least that long, and less without its
// last item.
TEST(AudioRun, MinutesCutAtTheFirstItemThatReachesThem) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    double wpm, effective, minutes;
    bool audio;
  };
  const Row rows[] = {
      {.name = "code groups at 20 wpm",
       .args = {"-codeGroups", "-lesson=10", "-num=200", "-minutes=1"},
       .wpm = 20,
       .effective = 20,
       .minutes = 1,
       .audio = false},
      {.name = "code groups at 25 wpm, 8 effective",
       .args = {"-codeGroups", "-lesson=10", "-num=200", "-minutes=2", "-wpm=25", "-farnsworth=8"},
       .wpm = 25,
       .effective = 8,
       .minutes = 2,
       .audio = false},
      {.name = "with audio",
       .args = {"-codeGroups", "-lesson=6", "-num=100", "-minutes=1", "-wpm=30", "-audio=a.wav"},
       .wpm = 30,
       .effective = 30,
       .minutes = 1,
       .audio = true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const Outcome o = runInProcess(row.args, dir.path());
    ASSERT_EQ(o.code, 0) << o.out;
    const std::string text = lastLine(o.out);
    const Timing timing = morseTiming(row.wpm, row.effective);
    EXPECT_GE(keyedSeconds(text, timing), row.minutes * 60) << text;
    EXPECT_LT(keyedSeconds(withoutLastItem(text), timing), row.minutes * 60) << text;
    // Far short of the -num items asked: the cut did happen.
    EXPECT_LT(keyedSeconds(text, timing), row.minutes * 60 + 10);
    ASSERT_EQ(dir.exists("a.wav"), row.audio);
    if (row.audio) {
      EXPECT_EQ(framesOf(dir.file("a.wav")),
                Keyer(text, timing, 600, soundFormatFor("a.wav")->sampleRate).totalSamples());
    }
  }
}

// An Ogg file that fails part way ends the run with exit 9 and the
// system's reason, in the sanitizer build too: the leak libsndfile leaves
// on that path used to turn it into LeakSanitizer's failure.
TEST(AudioRun, FailedOggWriteEndsWithExitNine) {
  for (const char* name : {"x.ogg", "x.opus"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    std::filesystem::create_symlink("/dev/full", dir.file(name));
    const Outcome o = runBinaryRedirected(
        {"-codeGroups", "-num=50", "-seed=1", std::string("-audio=") + name}, dir.path());
    EXPECT_EQ(o.code, kExitWrite);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, banner() + kLessonNotice + "seed 1\n\nError: writing the audio file <" + name +
                         "> failed: No space left on device.\n");
  }
}

}  // namespace
}  // namespace kc
