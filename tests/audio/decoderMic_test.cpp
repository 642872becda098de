// -decode=mic for real: a private PulseAudio server with a null sink, a
// recording of keying played into the sink, and the program listening to
// the sink's monitor as its microphone (the server's default input). Also
// the inputs it lists, and what a user sees with no input at all.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <thread>

#include "audio/deviceInput.h"
#include "support/child.h"
#include "support/fistSignal.h"
#include "support/nullSink.h"
#include "support/ptyDriver.h"
#include "support/testRun.h"

namespace kc {
namespace {

using testing::NullSink;
using testing::TempDir;

#define START_NULL_SINK(sink)                                                                      \
  NullSink sink;                                                                                   \
  if (!sink.problem().empty()) {                                                                   \
    if (sink.problem().find("not installed") != std::string::npos) GTEST_SKIP() << sink.problem(); \
    FAIL() << sink.problem();                                                                      \
  }

// Plays the text keyed by a hand into the null sink, and waits for it to end.
void playInto(const TempDir& dir, const std::string& text, const testing::Fist& fist) {
  ASSERT_TRUE(
      testing::writeWav(dir.file("keyed.wav"), testing::keyFist(text, fist), fist.sampleRate));
  ASSERT_EQ(std::system(("paplay --device=kc_null '" + dir.file("keyed.wav") + "'").c_str()), 0);
  // The monitor hands on what was played a little later.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

TEST(DecoderMic, KeyingPlayedIntoTheSinkIsReadFromItsMonitor) {
  START_NULL_SINK(pulse);
  TempDir dir;
  const std::string key = "CQ DE W1AW KMURE <BT> 73";
  testing::Child run({.args = {"-decode=mic"}, .dir = dir.path()});
  ASSERT_TRUE(run.waitForOutput("Ctrl-C ends.\n")) << run.err();
  playInto(dir, key, {.wpm = 24, .drift = 0.1, .jitter = 0.1, .toneHz = 650, .snrDb = 15});
  // With no terminal to read keys on, a signal ends the run; the text is
  // complete, and the run dies of the signal as a shell expects.
  run.signal(SIGTERM);
  EXPECT_EQ(run.wait(), 128 + SIGTERM);
  EXPECT_EQ(run.out(), key + "\n");
  const std::string err = run.err();
  EXPECT_EQ(err.substr(err.find("Listening")),
            "Listening on default at 48000 Hz: key on your practice oscillator. Ctrl-C ends.\n"
            "Tone at 650 Hz.\n");
}

TEST(DecoderMic, OnATerminalEscEndsAndTheTerminalIsPutBack) {
  START_NULL_SINK(pulse);
  TempDir dir;
  testing::PtyRun run({"-decode=mic"}, dir.path());
  ASSERT_TRUE(run.waitFor("Esc or Ctrl-C ends.")) << run.screen();
  playInto(dir, "PARIS TU", {.wpm = 18, .toneHz = 500});
  ASSERT_TRUE(run.waitFor("PARIS TU", std::chrono::seconds(10))) << run.screen();
  run.type("\x1b");
  EXPECT_EQ(run.wait(), 0);
  EXPECT_TRUE(testing::sameTerminalSettings(run.before(), run.now()));
}

TEST(DecoderMic, ListNamesTheInputsAndMarksTheOneUsed) {
  EXPECT_EQ(formatInputList({{"pulse", false}, {"default", true}}),
            "Sound inputs (-device=NAME with -decode=mic):\n  pulse\n  default  (default: used "
            "without -device)\n");
  EXPECT_EQ(formatInputList({}),
            "No sound input was found. Decode a recording with -decode=FILE instead.\n");
  START_NULL_SINK(pulse);
  TempDir dir;
  const testing::Outcome run =
      testing::runBinaryRedirected({"-decode=mic", "-device=list"}, dir.path());
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, formatInputList(listInputDevices()));
  EXPECT_NE(run.out.find("  default  (default: used without -device)\n"), std::string::npos)
      << run.out;
}

TEST(DecoderMic, NoUsableInputEndsTheRunWithWhatToDo) {
  TempDir dir;
  struct Row {
    const char* name;
    bool server;
    std::string device;
    std::string message;
  };
  const Row rows[] = {
      {.name = "no input at all",
       .server = false,
       .device = "",
       .message = "\nError: no sound input could be opened (the system has no default "
                  "input).\nDecode a recording with -decode=FILE instead, or pick an input with "
                  "-device=NAME (-device=list shows them).\n"},
      {.name = "a name that matches none",
       .server = true,
       .device = "-device=Microphone",
       .message = "\nError: no sound input is named <Microphone>. -device=list -decode=mic "
                  "shows the inputs found.\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::optional<NullSink> pulse;
    std::optional<testing::NoSoundServer> none;
    if (row.server) {
      pulse.emplace();
      if (!pulse->problem().empty()) GTEST_SKIP() << pulse->problem();
    } else {
      none.emplace();
      const testing::Outcome list =
          testing::runBinaryRedirected({"-decode=mic", "-device=list"}, dir.path());
      if (list.out != formatInputList({})) GTEST_SKIP() << "this machine has a sound input";
    }
    std::vector<std::string> args = {"-decode=mic", "-progressFile=" + dir.file("p.db")};
    if (!row.device.empty()) args.push_back(row.device);
    const testing::Outcome run = testing::runBinaryRedirected(args, dir.path());
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.substr(run.err.size() - std::min(run.err.size(), row.message.size())),
              row.message);
    EXPECT_FALSE(dir.exists("p.db")) << "nothing recorded";
  }
}

}  // namespace
}  // namespace kc
