#include "audio/soundFile.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "audio/encoderSink.h"
#include "audio/keyer.h"
#include "audio/morseCode.h"
#include "audio/mp3Halves.h"
#include "audio/oggSerial.h"
#include "core/exitCodes.h"
#include "core/refusal.h"
#include "util/fd.h"
#include "util/pendingFile.h"
#include "util/utf8.h"

namespace kc {
namespace {

// Sample rates: 22050 Hz carries any keying tone cleanly; Opus accepts only
// 8, 12, 16, 24 and 48 kHz. MP3 uses 8 kHz: encoding dominates the time of
// an MP3, and a tone below 2 kHz loses nothing at that rate.
constexpr std::array kFormats = {
    SoundFormat{".wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050},
    SoundFormat{".flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050},
    SoundFormat{".ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050},
    SoundFormat{".opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 24000},
    SoundFormat{".mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 8000},
};

[[noreturn]] void failWrite(const std::string& fileName, int error) {
  throw Refusal{kExitWrite, audioWriteFailure(fileName, std::string(std::strerror(error)) + ".")};
}

// Keys the text whole into the file open on fd; an Ogg file gets its
// stream number from the text.
void writeWhole(const std::string& fileName, int fd, const SoundFormat& format,
                std::string_view text, const AudioSettings& settings,
                const AudioProgress& progress) {
  const std::unique_ptr<AudioSink> encoder = openEncoder(fd, format, fileName);
  keyInto(text, settings, *encoder, progress);
  if (isOgg(format)) {
    errno = 0;
    if (!renumberOggPages(fd, oggSerial(text, settings))) failWrite(fileName, errno);
  }
}

// Keys the text into a pipe or a device as it comes.
void writeStream(const std::string& fileName, int fd, const SoundFormat& format,
                 std::string_view text, const AudioSettings& settings, int64_t samples,
                 const AudioProgress& progress) {
  const std::unique_ptr<AudioSink> encoder = openStreamEncoder(fd, format, fileName, samples);
  keyInto(text, settings, *encoder, progress);
}

// A WAV file counts its bytes in 32 bits: a longer one would be written
// with wrapped sizes that players read as a fraction of the sound.
void checkWavSize(const std::string& fileName, const SoundFormat& format, int64_t samples) {
  constexpr int64_t kWavHeader = 44, kWavLimit = 0xFFFFFFFFLL;
  if ((format.sfFormat & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV) return;
  const int64_t bytes = kWavHeader + 2 * samples;
  if (bytes <= kWavLimit) return;
  char size[64];
  std::snprintf(size, sizeof size, "%.1f GiB (%.1f hours)",
                static_cast<double>(bytes) / (1LL << 30),
                static_cast<double>(samples) / format.sampleRate / 3600);
  throw Refusal{kExitWrite, "\nError: the audio file <" + fileName + "> would take " + size +
                                ", more than a WAV file can hold (4 GiB). Write it as .flac or "
                                ".mp3 instead.\n"};
}

// While it lives, a reader that leaves a pipe makes the write fail with a
// broken pipe (exit 9 and a message) instead of ending the process by
// SIGPIPE. A caller that ignores SIGPIPE already, or handles it, keeps its
// way.
class BrokenPipeReported {
 public:
  BrokenPipeReported() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &previous_);
  }
  ~BrokenPipeReported() { ::sigaction(SIGPIPE, &previous_, nullptr); }
  BrokenPipeReported(const BrokenPipeReported&) = delete;
  BrokenPipeReported& operator=(const BrokenPipeReported&) = delete;

 private:
  struct sigaction previous_ {};
};

}  // namespace

const SoundFormat* soundFormatFor(std::string_view fileName) {
  const size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos || fileName.find('/', dot) != std::string_view::npos) {
    return nullptr;
  }
  const std::string ending = toLower(fileName.substr(dot));
  for (const SoundFormat& format : kFormats) {
    if (format.ending == ending) return &format;
  }
  return nullptr;
}

std::string soundEndings() {
  std::string list;
  for (size_t i = 0; i < kFormats.size(); ++i) {
    if (i > 0) list += i + 1 == kFormats.size() ? " or " : ", ";
    list += kFormats[i].ending;
  }
  return list;
}

std::string audioEndingRefusal(const std::string& fileName) {
  return "\nError: the audio file <" + fileName + "> must end in " + soundEndings() + ".\n";
}

std::string audioCreateFailure(const std::string& fileName, std::string_view reason) {
  return "\nError: can't write the audio file <" + fileName + ">: " + std::string(reason) + "\n";
}

std::string audioWriteFailure(const std::string& fileName, std::string_view reason) {
  return "\nError: writing the audio file <" + fileName + "> failed: " + std::string(reason) + "\n";
}

std::optional<PendingFile> prepareMorseAudio(const std::string& fileName, std::string_view text,
                                             const AudioSettings& settings,
                                             const AudioProgress& progress) {
  const SoundFormat* format = soundFormatFor(fileName);
  if (format == nullptr) throw Refusal{kExitFailure, audioEndingRefusal(fileName)};
  if (!keysAnySymbol(text)) return std::nullopt;
  const Keyer keyer(text, morseTiming(settings.wpm, settings.effectiveWpm), settings.frequency,
                    format->sampleRate);
  checkWavSize(fileName, *format, keyer.totalSamples());

  PendingFile pending;
  errno = 0;
  const bool opened = pending.open(fileName);
  // A pipe is opened for writing only: a reader that goes away then ends
  // the writing with a broken pipe instead of leaving it to wait forever.
  const int flags = pending.direct() ? O_WRONLY | O_CLOEXEC : O_RDWR | O_TRUNC | O_CLOEXEC;
  Fd temp(opened ? ::open(pending.path().c_str(), flags) : -1);
  if (!temp) {
    const std::string reason = std::strerror(errno);
    const std::string& folder = pending.refusingFolder();
    throw Refusal{
        kExitWrite,
        audioCreateFailure(fileName, folder.empty() ? reason + "."
                                                    : "the folder <" + folder +
                                                          "> can't be written (" + reason + ").")};
  }
  if (pending.direct()) {
    // A device or pipe takes the sound as it comes: it cannot be read back
    // for a renumbering or cut for a seam.
    const BrokenPipeReported reported;
    writeStream(fileName, temp.get(), *format, text, settings, keyer.totalSamples(), progress);
  } else {
    // Two halves meet in a silence, and band conditions leave none.
    const bool conditions = settings.conditions.onAir() || settings.conditions.shapesKeying();
    const std::optional<int64_t> seam =
        isMp3(*format) && !conditions ? mp3Seam(keyer, format->sampleRate) : std::nullopt;
    if (!seam || writeMp3Halves(fileName, pending.target(), temp.get(), *format, text, settings,
                                *seam, progress) == Mp3Halves::kNotJoined) {
      if (seam && (ftruncate(temp.get(), 0) != 0 || lseek(temp.get(), 0, SEEK_SET) != 0)) {
        failWrite(fileName, errno);
      }
      writeWhole(fileName, temp.get(), *format, text, settings, progress);
    }
  }
  if (!temp.close()) failWrite(fileName, errno);
  return pending;
}

void writeMorseAudio(const std::string& fileName, std::string_view text,
                     const AudioSettings& settings, const AudioProgress& progress) {
  std::optional<PendingFile> pending = prepareMorseAudio(fileName, text, settings, progress);
  if (pending && !pending->commit()) failWrite(fileName, errno);
}

}  // namespace kc
