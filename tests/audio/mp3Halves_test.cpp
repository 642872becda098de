// The MP3 halves: a long text is encoded as two halves joined in a silence,
// with every tone at its sample, the same bytes with one thread or two, and
// a clean file where no second thread can be had or the target sits behind
// a link in a read-only folder.
#include "audio/mp3Halves.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <system_error>
#include <thread>

#include "audio/soundFileTesting.h"
#include "util/fd.h"

namespace kc {
namespace {

using testing::inChild;
using testing::listing;
using testing::mp3Error;
using testing::repeated;
using testing::TempDir;

// The halves as one file: the encoding of the keyed text split at seam,
// with the starter given, and how it went.
struct Halves {
  Mp3Halves how;
  std::string bytes;
};
Halves mp3InHalves(const TempDir& dir, std::string_view text, const AudioSettings& settings,
                   int64_t seam, const ThreadStart& start) {
  const std::string name = dir.file("halves.mp3");
  const Fd fd(::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  EXPECT_TRUE(fd);
  const Mp3Halves how = writeMp3Halves(name, name, fd.get(), *soundFormatFor(name), text, settings,
                                       seam, nullptr, start);
  return {how, dir.read("halves.mp3")};
}

TEST(SoundFile, LongMp3EncodedInHalvesKeepsEverySample) {
  // Long texts are encoded as two halves at once and joined in a silence;
  // a seam one sample off would move every later tone by a sample. The
  // halves are checked directly, so that a machine with one core, which
  // encodes every file whole, tests them too.
  struct Case {
    const char* name;
    std::string text;
    double wpm, effectiveWpm;
    bool split;
  };
  const Case cases[] = {
      {.name = "short: encoded whole",
       .text = repeated("PARIS", 5),
       .wpm = 25,
       .effectiveWpm = 25,
       .split = false},
      {.name = "long, 25 wpm",
       .text = repeated("PARIS 50", 20),
       .wpm = 25,
       .effectiveWpm = 25,
       .split = true},
      {.name = "long, 25 wpm at 10 wpm effective",
       .text = repeated("CQ", 20),
       .wpm = 25,
       .effectiveWpm = 10,
       .split = true},
      {.name = "long, 30 wpm",
       .text = repeated("K0M", 90),
       .wpm = 30,
       .effectiveWpm = 30,
       .split = true},
      {.name = "long, 45 wpm: no silence long enough, encoded whole",
       .text = repeated("K0M", 150),
       .wpm = 45,
       .effectiveWpm = 45,
       .split = false},
  };
  const ThreadStart noThread = [](std::function<void()>) -> std::jthread {
    throw std::system_error(EAGAIN, std::generic_category(), "no thread");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioSettings settings;
    settings.wpm = c.wpm;
    settings.effectiveWpm = c.effectiveWpm;
    TempDir dir;
    const Keyer keyer(c.text, morseTiming(c.wpm, c.effectiveWpm), settings.frequency, 8000);
    EXPECT_FALSE(mp3Seam(keyer, 8000, 1)) << "one core encodes whole";
    const std::optional<int64_t> seam = mp3Seam(keyer, 8000, 2);
    ASSERT_EQ(seam.has_value(), c.split);
    if (seam) {
      // Without a second thread the halves follow each other on one: the
      // same bytes, and no abort.
      const Halves two = mp3InHalves(dir, c.text, settings, *seam, startThread);
      EXPECT_EQ(two.how, Mp3Halves::kJoinedOnTwoThreads);
      EXPECT_LT(mp3Error(dir.file("halves.mp3"), c.text, settings), 0.05);
      const Halves one = mp3InHalves(dir, c.text, settings, *seam, noThread);
      EXPECT_EQ(one.how, Mp3Halves::kJoinedOnOneThread);
      EXPECT_EQ(one.bytes, two.bytes);
      EXPECT_EQ(listing(dir), std::set<std::string>{"halves.mp3"});
      std::filesystem::remove(dir.file("halves.mp3"));
    }
    writeMorseAudio(dir.file("long.mp3"), c.text, settings);
    EXPECT_EQ(listing(dir), std::set<std::string>{"long.mp3"});
    EXPECT_LT(mp3Error(dir.file("long.mp3"), c.text, settings), 0.05);
  }
}

// Under a limit of one process per user no second thread can be made; a
// long MP3 used to end in an uncaught std::system_error (exit 134) and
// leave its temporary file. Root is exempt from the limit, so the child
// becomes nobody first.
TEST(SoundFile, LongMp3IsWrittenWithoutASecondThread) {
  TempDir dir, reportDir;
  ::chmod(dir.path().c_str(), 0777);
  ::chmod(reportDir.path().c_str(), 0777);
  const std::string text = repeated("PARIS 50", 20);
  AudioSettings settings;
  settings.wpm = 25;
  settings.effectiveWpm = 25;
  const int status = inChild(reportDir.file("message"), [&] {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
    const rlimit one = {.rlim_cur = 1, .rlim_max = 1};
    if (::setrlimit(RLIMIT_NPROC, &one) != 0) ::_exit(101);
    // The limit holds: a thread cannot be had.
    try {
      std::jthread([] {}).join();
      ::_exit(102);
    } catch (const std::system_error&) {
    }
    writeMorseAudio(dir.file("long.mp3"), text, settings);
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(listing(dir), std::set<std::string>{"long.mp3"});
  EXPECT_LT(mp3Error(dir.file("long.mp3"), text, settings), 0.05);
}

// The second half of a long MP3 is made beside the file that is replaced:
// beside a link in a read-only folder it could not be made at all. Root
// may write a read-only folder, so the writing runs as nobody.
TEST(SoundFile, LongMp3ThroughALinkInAReadOnlyFolder) {
  const std::string text = repeated("PARIS 50", 20);
  AudioSettings settings;
  settings.wpm = 25;
  settings.effectiveWpm = 25;
  if (!mp3Seam(Keyer(text, morseTiming(25, 25), settings.frequency, 8000), 8000)) {
    GTEST_SKIP() << "one core: every MP3 is encoded whole, with no second half";
  }
  TempDir dir, reportDir;
  ::chmod(dir.path().c_str(), 0755);
  ::chmod(reportDir.path().c_str(), 0777);
  std::filesystem::create_directory(dir.file("ro"));
  std::filesystem::create_directory(dir.file("rw"));
  dir.write("rw/real.mp3", "old bytes");
  std::filesystem::create_symlink("../rw/real.mp3", dir.file("ro/link.mp3"));
  ::chmod(dir.file("rw").c_str(), 0777);
  ::chmod(dir.file("rw/real.mp3").c_str(), 0666);
  ::chmod(dir.file("ro").c_str(), 0555);
  const int status = inChild(reportDir.file("message"), [&] {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
    writeMorseAudio(dir.file("ro/link.mp3"), text, settings);
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << reportDir.read("message");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("ro/link.mp3")));
  EXPECT_LT(mp3Error(dir.file("rw/real.mp3"), text, settings), 0.05);
}

}  // namespace
}  // namespace kc
