// Sound files: each format opens back with the right format and length and
// still carries the text; refusals and failures leave the folder exactly as
// it was, an old file byte for byte; a complete file replaces the old one.
#include "audio/soundFile.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>

#include "audio/keyer.h"
#include "audio/soundFileTesting.h"
#include "core/exitCodes.h"
#include "core/refusal.h"
#include "support/morseDecoder.h"
#include "support/testRun.h"

namespace kc {
namespace {

using testing::inChild;
using testing::listing;
using testing::mp3Error;
using testing::repeated;
using testing::TempDir;

// The prosign <BT> is keyed as one symbol, and the decoder reads it back as "=", which is why the
// expected text at the end of the first test has "=" in its place.
const std::string kText = "CQ CQ DE W1AW <BT> K";

TEST(SoundFile, EachFormatOpensBackAndCarriesTheText) {
  struct Case {
    const char* name;
    int major, minor, sampleRate;
    // A lossy encoder may pad or trim the ends. Only MP3 gets room for that, 2400 frames, which is
    // 0.3 s at its 8000 Hz.
    int64_t slack;  // frames a lossy encoder may add or drop at the ends
  };
  // Opus comes out at 24000 Hz, MP3 at 8000 Hz and the rest at 22050 Hz. The upper-case "X.MP3"
  // checks that the ending is matched whatever its case.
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
  // Character speed 25 wpm with effective speed 15 wpm, so the gaps between characters and words
  // are stretched beyond the plain 25 wpm timing.
  const Timing timing = morseTiming(settings.wpm, settings.effectiveWpm);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeMorseAudio(dir.file(c.name), kText, settings);
    // The folder must hold only the finished file under the given name, with no temporary file
    // left beside it.
    EXPECT_EQ(listing(dir), std::set<std::string>{c.name});

    SF_INFO info = {};
    // SF_INFO starts zeroed, as libsndfile requires for read mode. The file is closed at once
    // because only the header fields are checked.
    SNDFILE* file = sf_open(dir.file(c.name).c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_close(file);
    // SF_FORMAT_TYPEMASK selects the container and SF_FORMAT_SUBMASK selects the encoding, so Ogg
    // Vorbis and Ogg Opus share a major and differ in their minor.
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, c.major);
    EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, c.minor);
    EXPECT_EQ(info.samplerate, c.sampleRate);
    EXPECT_EQ(info.channels, 1);
    // The expected length comes from a keyer at the case's own sample rate, since the frame count
    // scales with the rate.
    const int64_t frames = Keyer(kText, timing, settings.frequency, c.sampleRate).totalSamples();
    EXPECT_NEAR(static_cast<double>(info.frames), static_cast<double>(frames),
                static_cast<double>(c.slack));

    int rate = 0;
    const std::vector<float> samples = testing::readSoundFile(dir.file(c.name), rate);
    // The decoder gets the dot length and spacing from the same timing, so it can tell character
    // gaps from word gaps at 15 wpm effective.
    EXPECT_EQ(testing::decodeMorse(samples, settings.frequency, rate, timing.dot, timing.spacing),
              "CQ CQ DE W1AW = K");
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
    // Requiring more than 100 bytes keeps two empty or broken outputs from passing as equal.
    EXPECT_GT(bytes.size(), 100u);
    EXPECT_EQ(bytes, second.read(name));
  }
  // Another text is another stream.
  TempDir first, second;
  writeMorseAudio(first.file("x.ogg"), kText, settings);
  writeMorseAudio(second.file("x.ogg"), "CQ CQ DE W1AW K", settings);
  // In the first Ogg page header, bytes 14 to 17 hold the stream's serial number, so two different
  // texts must give two different serials.
  EXPECT_NE(first.read("x.ogg").substr(14, 4), second.read("x.ogg").substr(14, 4));
}

TEST(SoundFile, RefusalsLeaveTheFolderAsItWas) {
  struct Case {
    const char* name;
    std::string file;  // in the test folder
    std::string text;
    std::string message;  // "%s" stands for the full file name
    // Unless a case says otherwise, a refusal exits with kExitWrite. Only the bad-ending cases
    // expect kExitFailure.
    int exitCode = kExitWrite;
  };
  // The ending is judged on the last name in the path only: "sub.wav/lesson" has none. A path
  // whose folder is missing, is a file, or is itself a folder named like a sound file is refused
  // with the system's reason.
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
    // Each case gets a fresh folder holding an old file, a plain file and a folder named like a
    // WAV, so the "Not a directory" and "Is a directory" cases have something to hit.
    std::filesystem::create_directory(dir.file("sub.wav"));
    const auto before = listing(dir);
    std::string message;
    // The code starts as kExitOk, so a call that refuses nothing fails against the case's expected
    // code. The message stays empty and fails in the same way.
    int exitCode = kExitOk;
    try {
      writeMorseAudio(dir.file(c.file), c.text, AudioSettings{});
    } catch (const Refusal& error) {
      message = error.message;
      exitCode = error.exitCode;
    }
    std::string expected = c.message;
    // The first "%s" is replaced by the full path, because the messages name the file exactly as
    // it was passed in.
    if (const size_t at = expected.find("%s"); at != std::string::npos) {
      expected.replace(at, 2, dir.file(c.file));
    }
    EXPECT_EQ(message, expected);
    EXPECT_EQ(exitCode, c.exitCode);
    // Comparing the whole listing catches a temporary file or a new folder left behind, not only a
    // changed old file.
    EXPECT_EQ(listing(dir), before);
    EXPECT_EQ(dir.read("old.wav"), "old bytes");
  }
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
      // With SIGXFSZ ignored, a write past the size limit fails with EFBIG ("File too large")
      // instead of killing the process. This lets the refusal's message and exit code come back
      // through inChild.
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit = {.rlim_cur = row.limit, .rlim_max = RLIM_INFINITY};
      // Only the soft limit is set, and only inside the forked child, so the test process itself
      // keeps no size limit.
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
    // The progress callback raises SIGINT the first time it is called, so the child is stopped by
    // the signal in the middle of encoding.
    writeMorseAudio(dir.file("lesson.ogg"), repeated("PARIS", 20), AudioSettings{},
                    [](int64_t, int64_t) { std::raise(SIGINT); });
  });
  // The child must end by SIGINT itself, not by a normal exit. The folder still holds only the old
  // file with its old bytes.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  EXPECT_EQ(listing(dir), std::set<std::string>{"lesson.ogg"});
  EXPECT_EQ(dir.read("lesson.ogg"), "old bytes");

  // A caller that gives up part way (its progress callback throws) leaves
  // no trace either.
  struct Stop {};
  EXPECT_THROW(writeMorseAudio(dir.file("lesson.ogg"), repeated("PARIS", 20), AudioSettings{},
                               [](int64_t done, int64_t total) {
                                 // The callback throws once more than half is done, for example at
                                 // 501 of 1000. The Stop exception must come out of
                                 // writeMorseAudio unchanged.
                                 if (done * 2 > total) throw Stop{};
                               }),
               Stop);
  EXPECT_EQ(listing(dir), std::set<std::string>{"lesson.ogg"});
  EXPECT_EQ(dir.read("lesson.ogg"), "old bytes");
}

TEST(SoundFile, CompleteFileReplacesTheOldOneAndKeepsItsPermissions) {
  TempDir dir;
  dir.write("old.flac", "old bytes");
  chmod(dir.file("old.flac").c_str(), 0640);
  int64_t lastDone = 0, lastTotal = 0;
  // Each progress report must be larger than the one before it, and the last report must equal the
  // total, which is checked after both writes.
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
  // The replaced file keeps the 0640 mode of the file it replaced instead of getting a fresh mode.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // umask can only be read by setting it, so it is set to 0 and then restored. A new file should
  // get 0666 without the masked bits: with a mask of 022 that is 0644.
  const mode_t mask = umask(0);
  umask(mask);
  ASSERT_EQ(stat(dir.file("new.wav").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0666u & ~mask);
}

// A text with nothing to key used to replace the learner's old file with
// a file of silence: it now writes nothing, and a name that is no sound
// file is still refused.
TEST(SoundFile, TextWithNothingToKeyLeavesTheOldFile) {
  struct Row {
    const char* name;
    std::string text;
  };
  const Row rows[] = {
      {.name = "empty", .text = ""},
      {.name = "blanks", .text = "   "},
      {.name = "line feeds and tabs", .text = "\n\t\n\n"},
      {.name = "pauses only", .text = "|S500 |S1000\n"},
  };
  for (const Row& row : rows) {
    // "new.flac" does not exist beforehand, and it must not be created for a text with nothing to
    // key.
    for (const char* file : {"old.wav", "old.mp3", "old.ogg", "new.flac"}) {
      SCOPED_TRACE(std::string(row.name) + ", " + file);
      TempDir dir;
      dir.write("old.wav", "old bytes");
      dir.write("old.mp3", "old bytes");
      dir.write("old.ogg", "old bytes");
      const auto before = listing(dir);
      // prepareMorseAudio gives an empty optional when nothing would be keyed. writeMorseAudio
      // then returns without writing and without a refusal.
      EXPECT_FALSE(prepareMorseAudio(dir.file(file), row.text, AudioSettings{}).has_value());
      writeMorseAudio(dir.file(file), row.text, AudioSettings{});
      EXPECT_EQ(listing(dir), before);
      EXPECT_EQ(dir.read("old.wav"), "old bytes");
      EXPECT_EQ(dir.read("old.mp3"), "old bytes");
      EXPECT_EQ(dir.read("old.ogg"), "old bytes");
    }
  }
  // One character is enough to write the file.
  TempDir dir;
  dir.write("old.wav", "old bytes");
  // One keyable letter among blanks is enough, so the old WAV is replaced.
  writeMorseAudio(dir.file("old.wav"), " E ", AudioSettings{});
  EXPECT_NE(dir.read("old.wav"), "old bytes");
  try {
    // The ending is checked before the text, so an unknown ending is refused even when there is
    // nothing to key.
    writeMorseAudio(dir.file("old.aiff"), "", AudioSettings{});
    ADD_FAILURE() << "an unknown ending is refused even for an empty text";
  } catch (const Refusal& refusal) {
    EXPECT_EQ(refusal.exitCode, kExitFailure);
    EXPECT_EQ(refusal.message, audioEndingRefusal(dir.file("old.aiff")));
  }
}

TEST(SoundFile, EndingsAreListedForMessages) {
  EXPECT_EQ(soundEndings(), ".wav, .flac, .ogg, .opus or .mp3");
  // A dot in a folder name is not an ending, so this path has no format. The format of
  // "Lesson.Opus" reports its ending in lower case.
  EXPECT_EQ(soundFormatFor("a/b.c/lesson"), nullptr);
  ASSERT_NE(soundFormatFor("Lesson.Opus"), nullptr);
  EXPECT_EQ(soundFormatFor("Lesson.Opus")->ending, ".opus");
}

}  // namespace
}  // namespace kc
