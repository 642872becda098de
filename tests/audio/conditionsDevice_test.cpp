// Band conditions through the real sound path: -play with noise through a
// private PulseAudio null sink, read back by multimon-ng, and a -train
// session on a pseudo-terminal whose conditions -progress then shows
// beside its accuracy.
#include <gtest/gtest.h>

#include "support/nullSink.h"
#include "support/ptyDriver.h"
#include "support/testRun.h"

namespace kc {
namespace {

using testing::NullSink;
using testing::PtyRun;
using testing::TempDir;

#define START_NULL_SINK(sink)                                                                      \
  NullSink sink;                                                                                   \
  if (!sink.problem().empty()) {                                                                   \
    if (sink.problem().find("not installed") != std::string::npos) GTEST_SKIP() << sink.problem(); \
    FAIL() << sink.problem();                                                                      \
  }

// The lines of the conditions section of -progress, each date and time
// (always 19 characters) written as "DATE".
std::string conditionsSection(const std::string& progress) {
  const std::string heading = "\nScored copies keyed under band conditions";
  const size_t at = progress.find(heading);
  if (at == std::string::npos) return "(none)";
  std::string section;
  size_t line = progress.find("\n", at + 1) + 1;
  section = progress.substr(at + 1, line - at - 1);
  for (size_t next; (next = progress.find("\n", line)) != std::string::npos; line = next + 1) {
    std::string text = progress.substr(line, next - line);
    if (text.rfind("  ", 0) != 0) break;
    if (text.size() > 21 && text[6] == '-') text.replace(2, 19, "DATE");
    section += text + "\n";
  }
  return section;
}

TEST(ConditionsDevice, ATrainingSessionIsRecordedWithItsConditions) {
  START_NULL_SINK(pulse);
  TempDir dir;
  const std::string db = dir.file("p.db");
  PtyRun run({"-train=echo", "-lesson=2", "-num=2", "-seed=4", "-wpm=30", "-snr=15", "-qsb=6",
              "-progressFile=" + db},
             dir.path(), {"NO_COLOR=1"});
  ASSERT_TRUE(run.waitFor("New character: M\r\n")) << run.screen();
  ASSERT_TRUE(run.waitFor("1/2> ")) << run.screen();
  // The text is MMMKK MKMKK; one slip in the second.
  run.type("mmmkk\r");
  ASSERT_TRUE(run.waitFor("2/2> ")) << run.screen();
  run.type("mkmxk\r");
  ASSERT_TRUE(run.waitFor("Recorded as session 1")) << run.screen();
  EXPECT_EQ(run.wait(), 0) << run.screen();
  const testing::Outcome progress =
      testing::runBinaryRedirected({"-progress", "-progressFile=" + db}, dir.path());
  ASSERT_EQ(progress.code, 0) << progress.err;
  EXPECT_EQ(conditionsSection(progress.out),
            "Scored copies keyed under band conditions, strongest signal first:\n"
            "  Date and time        Accuracy  Conditions\n"
            "  DATE    90.0 %  snr 15 dB in 500 Hz, qsb 6 dB at 0.3/s\n")
      << progress.out;
}

TEST(ConditionsDevice, PlayedNoiseIsReadLikeCleanSoundAndRecordedWithTheText) {
  START_NULL_SINK(pulse);
  TempDir dir;
  const std::string db = dir.file("p.db");
  const std::vector<std::string> practice = {"-codeGroups", "-lesson=6", "-num=4",
                                             "-seed=7",     "-wpm=25",   "-tone=700"};
  std::vector<std::string> args = practice;
  args.insert(args.end(), {"-play", "-snr=20", "-progressFile=" + db});
  pulse.startRecording(dir.file("heard.raw"));
  const testing::Outcome run = testing::runBinaryRedirected(args, dir.path());
  pulse.stopRecording();
  ASSERT_EQ(run.code, 0) << run.err;
  std::vector<std::string> quiet = practice;
  quiet.push_back("-noLog");
  const std::string text = testing::runBinaryRedirected(quiet, dir.path()).out;
  ASSERT_EQ(run.out, text);
  // The decoder may miss the first character while it locks on, as with
  // clean sound; everything after it comes back.
  const std::string played = text.substr(0, text.find_last_not_of(" \n") + 1);
  const std::string decoded = testing::decodeRecording(dir.file("heard.raw"));
  ASSERT_GE(decoded.size(), played.size() - 1);
  EXPECT_EQ(decoded.substr(decoded.size() - (played.size() - 1)), played.substr(1))
      << "decoded: " << decoded;
  // A copy scored later is listed with the conditions it was heard under.
  dir.write("key.txt", text);
  dir.write("copy.txt", text);
  ASSERT_EQ(testing::runBinaryRedirected({"-score=copy.txt", "-key=key.txt", "-progressFile=" + db},
                                         dir.path())
                .code,
            0);
  const testing::Outcome progress =
      testing::runBinaryRedirected({"-progress", "-progressFile=" + db}, dir.path());
  EXPECT_EQ(conditionsSection(progress.out),
            "Scored copies keyed under band conditions, strongest signal first:\n"
            "  Date and time        Accuracy  Conditions\n"
            "  DATE   100.0 %  snr 20 dB in 500 Hz\n")
      << progress.out;
}

}  // namespace
}  // namespace kc
