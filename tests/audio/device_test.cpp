// The sound card path for real: a private PulseAudio server with a null
// sink stands in for the card, PortAudio reaches it through ALSA's pulse
// plug-in as it would on a desktop, the sink's monitor is recorded, and
// multimon-ng reads the Morse back. Also what a user sees without a sound
// output, or with a name that matches none.
#include "audio/device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <thread>

#include "core/refusal.h"
#include "session/player.h"
#include "support/nullSink.h"
#include "support/testRun.h"

namespace kc {
namespace {

using testing::NullSink;
using testing::TempDir;

// The practice text's last line, as keyed: what the decoder should read.
std::string lastLine(const std::string& text) {
  std::string line, current;
  for (char c : text) {
    if (c == '\n') {
      if (!current.empty()) line = current;
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) line = current;
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// The decoder may miss or mistake the very first character while it locks
// on; everything after it must come back exactly.
bool heardRight(const std::string& decoded, const std::string& played) {
  if (played.empty() || decoded.empty()) return false;
  if (decoded.size() == played.size()) return decoded.substr(1) == played.substr(1);
  return decoded == played.substr(1);
}

void expectHeard(const std::string& decoded, const std::string& played) {
  ASSERT_FALSE(played.empty());
  ASSERT_FALSE(decoded.empty()) << "nothing was heard of: " << played;
  EXPECT_TRUE(heardRight(decoded, played)) << "played: " << played << "\nheard:  " << decoded;
}

// With both cores busy the sound server now and then pads or drops a few
// milliseconds between the program and the sink (the program notes the
// underruns it is told of), which a decoder reads as a character split or
// two run together. The text is what is checked here, the underruns are
// the benchmark's: a play heard wrong is played again, up to three times,
// so that a fault in the text fails every time and a busy moment does not.
// `play` records one play into the file and returns the text played.
template <typename Play>
void expectHeardWithinThree(const std::string& rawFile, Play play) {
  std::string played, decoded;
  for (int attempt = 0; attempt < 3; ++attempt) {
    played = play();
    decoded = testing::decodeRecording(rawFile);
    if (heardRight(decoded, played)) return;
  }
  expectHeard(decoded, played);
}

#define START_NULL_SINK(sink)                                                                      \
  NullSink sink;                                                                                   \
  if (!sink.problem().empty()) {                                                                   \
    if (sink.problem().find("not installed") != std::string::npos) GTEST_SKIP() << sink.problem(); \
    FAIL() << sink.problem();                                                                      \
  }

TEST(DevicePlay, PlayedTextComesBackThroughTheNullSink) {
  START_NULL_SINK(pulse);
  TempDir dir;
  // The text is printed whole in a pipe, as without -play.
  const testing::Outcome plain = testing::runBinaryRedirected(
      {"-codeGroups", "-lesson=6", "-num=4", "-seed=7", "-noLog"}, dir.path());
  expectHeardWithinThree(dir.file("heard.raw"), [&] {
    pulse.startRecording(dir.file("heard.raw"));
    const testing::Outcome run =
        testing::runBinaryRedirected({"-codeGroups", "-lesson=6", "-num=4", "-seed=7", "-play",
                                      "-wpm=30", "-tone=700", "-noLog"},
                                     dir.path());
    pulse.stopRecording();
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, plain.out);
    return lastLine(run.out);
  });
}

TEST(DevicePlay, OnATerminalItemsShowAsTheySoundAndTheTextIsTheSame) {
  START_NULL_SINK(pulse);
  TempDir dir;
  const testing::Outcome plain =
      testing::runBinary({"-callSigns", "-lesson=30", "-num=3", "-seed=11", "-noLog"}, dir.path());
  expectHeardWithinThree(dir.file("heard.raw"), [&] {
    pulse.startRecording(dir.file("heard.raw"));
    const testing::Outcome run = testing::runBinary(
        {"-callSigns", "-lesson=30", "-num=3", "-seed=11", "-play", "-wpm=30", "-noLog"},
        dir.path());
    pulse.stopRecording();
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, plain.out);
    return lastLine(plain.out);
  });
}

TEST(DevicePlay, ThePlayerFeedsTheCardWithoutRunningDry) {
  START_NULL_SINK(pulse);
  TempDir dir;
  expectHeardWithinThree(dir.file("heard.raw"), [&] {
    pulse.startRecording(dir.file("heard.raw"));
    {
      DeviceSink sink(DeviceOptions{});
      Player player(sink);
      player.start("CQ DE K1ABC", morseTiming(24, 24), 700);
      while (player.sounding()) {
        player.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      EXPECT_EQ(sink.starved(), 0);
      EXPECT_GT(sink.outputLatency(), 0);
    }
    pulse.stopRecording();
    return std::string("CQ DE K1ABC");
  });
}

TEST(DevicePlay, ListNamesTheOutputsAndMarksTheDefault) {
  START_NULL_SINK(pulse);
  const std::vector<OutputDevice> devices = listOutputDevices();
  ASSERT_FALSE(devices.empty());
  EXPECT_EQ(std::count_if(devices.begin(), devices.end(), [](auto& d) { return d.isDefault; }), 1);
  EXPECT_EQ(formatDeviceList({{"pulse", false}, {"default", true}}),
            "Sound outputs (-device=NAME):\n  pulse\n  default  (default)\n");
  EXPECT_EQ(formatDeviceList({}),
            "No sound output was found. Write the sound to a file with -audio=FILE instead.\n");
  TempDir dir;
  const testing::Outcome run = testing::runBinaryRedirected({"-device=list"}, dir.path());
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, formatDeviceList(devices));
}

TEST(DevicePlay, NoUsableOutputEndsTheRunWithWhatToDo) {
  TempDir dir;
  struct Row {
    const char* name;
    bool server;
    std::string device;
    std::string message;
  };
  const Row rows[] = {
      {.name = "no output at all",
       .server = false,
       .device = "",
       .message = "\nError: no sound output could be opened (the system has no default "
                  "output).\nWrite the sound to a file with -audio=FILE instead, or pick an "
                  "output with -device=NAME (-device=list shows them).\n"},
      {.name = "a name that matches none",
       .server = true,
       .device = "-device=Speakers",
       .message = "\nError: no sound output is named <Speakers>. -device=list shows the "
                  "outputs found.\n"},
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
      // Asked of a fresh process: this one may have found its outputs earlier.
      if (testing::runBinaryRedirected({"-device=list"}, dir.path()).out != formatDeviceList({}))
        GTEST_SKIP() << "this machine has a sound card";
    }
    std::vector<std::string> args = {"-codeGroups", "-num=3", "-seed=5",
                                     "-progressFile=" + dir.file("p.db")};
    // Everything a run without sound says on standard error, then the message.
    const testing::Outcome silent = testing::runBinaryRedirected(args, dir.path());
    std::filesystem::remove(dir.file("p.db"));
    if (!row.device.empty()) args.push_back(row.device);
    args.push_back("-play");
    const testing::Outcome run = testing::runBinaryRedirected(args, dir.path());
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "") << "no practice text without its sound";
    EXPECT_EQ(run.err, silent.err + row.message);
    EXPECT_FALSE(dir.exists("p.db")) << "nothing recorded";
  }
}

}  // namespace
}  // namespace kc
