// Sound files: each format opens back with the right format and length and
// still carries the text; refusals and failures leave the folder exactly as
// it was, an old file byte for byte; a complete file replaces the old one.
#include "audio/soundFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>
#include <thread>

#include "audio/keyer.h"
#include "audio/mp3Halves.h"
#include "core/exitCodes.h"
#include "core/refusal.h"
#include "support/morseDecoder.h"
#include "support/testRun.h"
#include "util/fd.h"

namespace kc {
namespace {

using testing::TempDir;

// Names in the folder, with a trailing "/" for folders.
std::set<std::string> listing(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.insert(entry.path().filename().string() + (entry.is_directory() ? "/" : ""));
  }
  return names;
}

std::string repeated(std::string_view word, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::string(word) + " ";
  return text;
}

const std::string kText = "CQ CQ DE W1AW <BT> K";

TEST(SoundFile, EachFormatOpensBackAndCarriesTheText) {
  struct Case {
    const char* name;
    int major, minor, sampleRate;
    int64_t slack;  // frames a lossy encoder may add or drop at the ends
  };
  const Case cases[] = {
      {.name = "x.wav",
       .major = SF_FORMAT_WAV,
       .minor = SF_FORMAT_PCM_16,
       .sampleRate = 22050,
       .slack = 0},
      {.name = "x.flac",
       .major = SF_FORMAT_FLAC,
       .minor = SF_FORMAT_PCM_16,
       .sampleRate = 22050,
       .slack = 0},
      {.name = "x.ogg",
       .major = SF_FORMAT_OGG,
       .minor = SF_FORMAT_VORBIS,
       .sampleRate = 22050,
       .slack = 0},
      {.name = "x.opus",
       .major = SF_FORMAT_OGG,
       .minor = SF_FORMAT_OPUS,
       .sampleRate = 24000,
       .slack = 0},
      {.name = "X.MP3",
       .major = SF_FORMAT_MPEG,
       .minor = SF_FORMAT_MPEG_LAYER_III,
       .sampleRate = 8000,
       .slack = 2400},
  };
  AudioSettings settings;
  settings.wpm = 25;
  settings.effectiveWpm = 15;
  settings.frequency = 700;
  const Timing timing = morseTiming(settings.wpm, settings.effectiveWpm);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeMorseAudio(dir.file(c.name), kText, settings);
    EXPECT_EQ(listing(dir), std::set<std::string>{c.name});

    SF_INFO info = {};
    SNDFILE* file = sf_open(dir.file(c.name).c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_close(file);
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, c.major);
    EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, c.minor);
    EXPECT_EQ(info.samplerate, c.sampleRate);
    EXPECT_EQ(info.channels, 1);
    const int64_t frames = Keyer(kText, timing, settings.frequency, c.sampleRate).totalSamples();
    EXPECT_NEAR(static_cast<double>(info.frames), static_cast<double>(frames),
                static_cast<double>(c.slack));

    int rate = 0;
    const std::vector<float> samples = testing::readSoundFile(dir.file(c.name), rate);
    EXPECT_EQ(testing::decodeMorse(samples, settings.frequency, rate, timing.dot, timing.spacing),
              "CQ CQ DE W1AW = K");
  }
}

// The decoded MP3 against the keyer's own samples, 1105 samples later (the
// encoder's and the decoder's delay): the largest difference.
double mp3Error(const std::string& name, std::string_view text, const AudioSettings& settings) {
  int rate = 0;
  const std::vector<float> decoded = testing::readSoundFile(name, rate);
  Keyer keyer(text, morseTiming(settings.wpm, settings.effectiveWpm), settings.frequency, rate);
  std::vector<float> keyed(static_cast<size_t>(keyer.totalSamples()));
  for (size_t at = 0; at < keyed.size();) at += keyer.render(std::span(keyed).subspan(at));
  constexpr size_t kLag = 1105;
  if (decoded.size() < keyed.size() + kLag) return 1;
  double worst = 0;
  for (size_t i = 0; i < keyed.size(); ++i)
    worst = std::max(worst, static_cast<double>(std::abs(decoded[i + kLag] - keyed[i])));
  return worst;
}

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

// A repeated run must be able to give the same file: Ogg streams were
// numbered from the clock, so two .ogg or .opus files of one text differed.
TEST(SoundFile, SameTextGivesTheSameBytesInEachFormat) {
  AudioSettings settings;
  settings.wpm = 30;
  for (const char* name : {"x.wav", "x.flac", "x.ogg", "x.opus", "x.mp3"}) {
    SCOPED_TRACE(name);
    TempDir first, second;
    writeMorseAudio(first.file(name), kText, settings);
    writeMorseAudio(second.file(name), kText, settings);
    const std::string bytes = first.read(name);
    EXPECT_GT(bytes.size(), 100u);
    EXPECT_EQ(bytes, second.read(name));
  }
  // Another text is another stream.
  TempDir first, second;
  writeMorseAudio(first.file("x.ogg"), kText, settings);
  writeMorseAudio(second.file("x.ogg"), "CQ CQ DE W1AW K", settings);
  EXPECT_NE(first.read("x.ogg").substr(14, 4), second.read("x.ogg").substr(14, 4));
}

TEST(SoundFile, RefusalsLeaveTheFolderAsItWas) {
  struct Case {
    const char* name;
    std::string file;  // in the test folder
    std::string text;
    std::string message;  // "%s" stands for the full file name
    int exitCode = kExitWrite;
  };
  const Case cases[] = {
      {.name = "unknown ending",
       .file = "lesson.aiff",
       .text = kText,
       .message = "\nError: the audio file <%s> must end in .wav, .flac, .ogg, .opus or .mp3.\n",
       .exitCode = kExitFailure},
      {.name = "no ending",
       .file = "lesson",
       .text = kText,
       .message = "\nError: the audio file <%s> must end in .wav, .flac, .ogg, .opus or .mp3.\n",
       .exitCode = kExitFailure},
      {.name = "ending of a folder, not the file",
       .file = "sub.wav/lesson",
       .text = kText,
       .message = "\nError: the audio file <%s> must end in .wav, .flac, .ogg, .opus or .mp3.\n",
       .exitCode = kExitFailure},
      {.name = "missing folder",
       .file = "missing/lesson.wav",
       .text = kText,
       .message = "\nError: can't write the audio file <%s>: No such file or directory.\n"},
      {.name = "folder is a regular file",
       .file = "notes.txt/lesson.wav",
       .text = kText,
       .message = "\nError: can't write the audio file <%s>: Not a directory.\n"},
      {.name = "target is a folder",
       .file = "sub.wav",
       .text = kText,
       .message = "\nError: can't write the audio file <%s>: Is a directory.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("old.wav", "old bytes");
    dir.write("notes.txt", "notes");
    std::filesystem::create_directory(dir.file("sub.wav"));
    const auto before = listing(dir);
    std::string message;
    int exitCode = kExitOk;
    try {
      writeMorseAudio(dir.file(c.file), c.text, AudioSettings{});
    } catch (const Refusal& error) {
      message = error.message;
      exitCode = error.exitCode;
    }
    std::string expected = c.message;
    if (const size_t at = expected.find("%s"); at != std::string::npos) {
      expected.replace(at, 2, dir.file(c.file));
    }
    EXPECT_EQ(message, expected);
    EXPECT_EQ(exitCode, c.exitCode);
    EXPECT_EQ(listing(dir), before);
    EXPECT_EQ(dir.read("old.wav"), "old bytes");
  }
}

// Runs f in a child process and returns its wait status; the child ends
// with 0 when f returns, with the refusal's code when it throws one (whose
// message goes to the file named report), and with 99 for anything else.
template <typename F>
int inChild(const std::string& report, F&& f) {
  const pid_t pid = fork();
  if (pid == 0) {
    int code = 0;
    try {
      f();
    } catch (const Refusal& error) {
      std::ofstream(report) << error.message;
      code = error.exitCode;
    } catch (...) {
      // Anything else must not run on in the child as a second test run.
      code = 99;
    }
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST(SoundFile, FailedWriteLeavesTheOldFile) {
  // A file size limit makes the writes fail part way, as a full disk would.
  // MP3 is written by its own path, not through libsndfile.
  struct Row {
    const char* name;
    rlim_t limit;
  };
  // The Ogg writer once reported its failed write as "Unspecified internal error".
  const Row rows[] = {{.name = "lesson.wav", .limit = 200000},
                      {.name = "lesson.flac", .limit = 20000},
                      {.name = "lesson.ogg", .limit = 5000},
                      {.name = "lesson.opus", .limit = 5000},
                      {.name = "lesson.mp3", .limit = 50000}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir, reportDir;
    dir.write(row.name, "old bytes");
    const std::string report = reportDir.file("message");
    const int status = inChild(report, [&] {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit = {.rlim_cur = row.limit, .rlim_max = RLIM_INFINITY};
      setrlimit(RLIMIT_FSIZE, &limit);
      writeMorseAudio(dir.file(row.name), repeated("PARIS", 50), AudioSettings{});
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kExitWrite);
    EXPECT_EQ(reportDir.read("message"), "\nError: writing the audio file <" + dir.file(row.name) +
                                             "> failed: File too large.\n");
    EXPECT_EQ(listing(dir), std::set<std::string>{row.name});
    EXPECT_EQ(dir.read(row.name), "old bytes");
  }
}

TEST(SoundFile, InterruptedWriteLeavesTheOldFile) {
  TempDir dir, reportDir;
  dir.write("lesson.ogg", "old bytes");
  const int status = inChild(reportDir.file("message"), [&] {
    writeMorseAudio(dir.file("lesson.ogg"), repeated("PARIS", 20), AudioSettings{},
                    [](int64_t, int64_t) { std::raise(SIGINT); });
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  EXPECT_EQ(listing(dir), std::set<std::string>{"lesson.ogg"});
  EXPECT_EQ(dir.read("lesson.ogg"), "old bytes");

  // A caller that gives up part way (its progress callback throws) leaves
  // no trace either.
  struct Stop {};
  EXPECT_THROW(writeMorseAudio(dir.file("lesson.ogg"), repeated("PARIS", 20), AudioSettings{},
                               [](int64_t done, int64_t total) {
                                 if (done * 2 > total) throw Stop{};
                               }),
               Stop);
  EXPECT_EQ(listing(dir), std::set<std::string>{"lesson.ogg"});
  EXPECT_EQ(dir.read("lesson.ogg"), "old bytes");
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
// back to be renumbered ("Illegal seek" after everything was sent) and a
// long MP3 was cut at its seam (a failed ftruncate after half of it).
TEST(SoundFile, PipesAndDevicesTakeTheSoundInOnePass) {
  struct Row {
    const char* name;
    std::string text;
  };
  const Row rows[] = {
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

TEST(SoundFile, CompleteFileReplacesTheOldOneAndKeepsItsPermissions) {
  TempDir dir;
  dir.write("old.flac", "old bytes");
  chmod(dir.file("old.flac").c_str(), 0640);
  int64_t lastDone = 0, lastTotal = 0;
  writeMorseAudio(dir.file("old.flac"), kText, AudioSettings{}, [&](int64_t done, int64_t total) {
    EXPECT_GT(done, lastDone);
    lastDone = done;
    lastTotal = total;
  });
  writeMorseAudio(dir.file("new.wav"), kText, AudioSettings{});
  EXPECT_EQ(listing(dir), (std::set<std::string>{"old.flac", "new.wav"}));
  EXPECT_EQ(lastDone, lastTotal);
  int rate = 0;
  EXPECT_FALSE(testing::readSoundFile(dir.file("old.flac"), rate).empty());

  struct stat info;
  ASSERT_EQ(stat(dir.file("old.flac").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  const mode_t mask = umask(0);
  umask(mask);
  ASSERT_EQ(stat(dir.file("new.wav").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0666u & ~mask);
}

TEST(SoundFile, EndingsAreListedForMessages) {
  EXPECT_EQ(soundEndings(), ".wav, .flac, .ogg, .opus or .mp3");
  EXPECT_EQ(soundFormatFor("a/b.c/lesson"), nullptr);
  ASSERT_NE(soundFormatFor("Lesson.Opus"), nullptr);
  EXPECT_EQ(soundFormatFor("Lesson.Opus")->ending, ".opus");
}

}  // namespace
}  // namespace kc
