// Targets that are not plain files: a named pipe and a device take the
// sound in one pass, a pipe whose reader leaves ends the run with exit 9,
// and a WAV file too long for its 32-bit sizes is refused before writing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <set>
#include <thread>

#include "audio/soundFile.h"
#include "audio/soundFileTesting.h"
#include "core/exitCodes.h"
#include "util/fd.h"

namespace kc {
namespace {

using testing::inChild;
using testing::listing;
using testing::mp3Error;
using testing::repeated;
using testing::TempDir;

const std::string kText = "CQ CQ DE W1AW <BT> K";

// Everything a reader of the named pipe gets, read on a thread of its own;
// a reader that stops after `keep` bytes closes its end and goes.
class PipeReader {
 public:
  PipeReader(const std::string& name, size_t keep = SIZE_MAX)
      : thread_([this, name, keep] {
          const Fd fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
          char buffer[4096];
          while (bytes_.size() < keep) {
            const ssize_t n =
                ::read(fd.get(), buffer, std::min(sizeof buffer, keep - bytes_.size()));
            if (n <= 0) break;
            bytes_.append(buffer, static_cast<size_t>(n));
          }
        }) {}
  const std::string& bytes() {
    thread_.join();
    return bytes_;
  }

 private:
  std::string bytes_;
  std::jthread thread_;
};

// The samples of a sound file read block by block: a stream written to a
// pipe cannot go back to record its length in the header.
std::vector<float> readStream(const std::string& name, int& rate) {
  SF_INFO info = {};
  SNDFILE* file = sf_open(name.c_str(), SFM_READ, &info);
  EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
  if (file == nullptr) return {};
  rate = info.samplerate;
  std::vector<float> samples, block(4096);
  while (const sf_count_t n =
             sf_read_float(file, block.data(), static_cast<sf_count_t>(block.size())))
    samples.insert(samples.end(), block.begin(), block.begin() + n);
  sf_close(file);
  return samples;
}

// A pipe or a device takes the sound in one pass: an Ogg stream was read
// back to be renumbered ("Illegal seek" after everything was sent), a
// long MP3 was cut at its seam (a failed ftruncate after half of it), and
// WAV was refused, its sizes being written last.
TEST(SoundFile, PipesAndDevicesTakeTheSoundInOnePass) {
  struct Row {
    const char* name;
    std::string text;
  };
  const Row rows[] = {
      {.name = "x.wav", .text = kText},
      {.name = "x.flac", .text = kText},
      {.name = "x.ogg", .text = kText},
      {.name = "x.opus", .text = kText},
      {.name = "x.mp3", .text = repeated("PARIS 50", 20)},
  };
  AudioSettings settings;
  settings.wpm = 25;
  settings.effectiveWpm = 25;
  const Timing timing = morseTiming(settings.wpm, settings.effectiveWpm);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file(row.name).c_str(), 0600), 0);
    PipeReader reader(dir.file(row.name));
    writeMorseAudio(dir.file(row.name), row.text, settings);
    const std::string bytes = reader.bytes();
    dir.write(std::string("got") + row.name, bytes);
    int rate = 0;
    const std::vector<float> samples = readStream(dir.file(std::string("got") + row.name), rate);
    const std::string expected = row.text == kText ? "CQ CQ DE W1AW = K" : "";
    if (!expected.empty()) {
      EXPECT_EQ(testing::decodeMorse(samples, settings.frequency, rate, timing.dot, timing.spacing),
                expected);
    } else {
      EXPECT_LT(mp3Error(dir.file(std::string("got") + row.name), row.text, settings), 0.05);
    }
    if (std::string(row.name) == "x.wav") {
      // The sizes go first, so the stream is the file byte for byte.
      writeMorseAudio(dir.file("file.wav"), row.text, settings);
      EXPECT_TRUE(bytes == dir.read("file.wav"));
    }
    // A device behind a link with the format's ending.
    std::filesystem::create_symlink("/dev/null", dir.file(std::string("null") + row.name));
    writeMorseAudio(dir.file(std::string("null") + row.name), row.text, settings);
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  }
}

// A reader that goes away ends the writing with exit 9; the pipe used to be
// opened for reading too, so no broken pipe ever came and the run waited
// forever.
TEST(SoundFile, PipeWhoseReaderLeavesEndsTheRun) {
  TempDir dir, reportDir;
  ASSERT_EQ(::mkfifo(dir.file("p.flac").c_str(), 0600), 0);
  const int status = inChild(reportDir.file("message"), [&] {
    ::alarm(20);  // a hang ends the child by SIGALRM, which fails below
    PipeReader reader(dir.file("p.flac"), 1000);
    try {
      writeMorseAudio(dir.file("p.flac"), repeated("PARIS", 200), AudioSettings{});
    } catch (...) {
      reader.bytes();
      throw;
    }
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), kExitWrite);
  EXPECT_EQ(reportDir.read("message"),
            "\nError: writing the audio file <" + dir.file("p.flac") + "> failed: Broken pipe.\n");
}

// A WAV file counts its bytes in 32 bits: one over 4 GiB was written with
// wrapped sizes (players read 6 of 33 hours). It is refused before a file
// is made.
TEST(SoundFile, WavOverFourGibibytesIsRefusedBeforeWriting) {
  TempDir dir;
  dir.write("long.wav", "old bytes");
  // 100000 seconds of pause: 27.8 hours, 4.1 GiB at 22050 samples a second.
  const std::string text = "E |S100000000 E";
  std::string message;
  int exitCode = kExitOk;
  try {
    writeMorseAudio(dir.file("long.wav"), text, AudioSettings{});
  } catch (const Refusal& refusal) {
    message = refusal.message;
    exitCode = refusal.exitCode;
  }
  EXPECT_EQ(exitCode, kExitWrite);
  EXPECT_EQ(message, "\nError: the audio file <" + dir.file("long.wav") +
                         "> would take 4.1 GiB (27.8 hours), more than a WAV file can hold "
                         "(4 GiB). Write it as .flac or .mp3 instead.\n");
  EXPECT_EQ(listing(dir), std::set<std::string>{"long.wav"});
  EXPECT_EQ(dir.read("long.wav"), "old bytes");
}

}  // namespace
}  // namespace kc
