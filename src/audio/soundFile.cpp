#include "audio/soundFile.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <array>
#include <cerrno>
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

// Keys the text whole into the file open on fd.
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

PendingFile prepareMorseAudio(const std::string& fileName, std::string_view text,
                              const AudioSettings& settings, const AudioProgress& progress) {
  const SoundFormat* format = soundFormatFor(fileName);
  if (format == nullptr) throw Refusal{kExitFailure, audioEndingRefusal(fileName)};

  PendingFile pending;
  errno = 0;
  const bool opened = pending.open(fileName);
  Fd temp(opened ? ::open(pending.path().c_str(), O_RDWR | O_TRUNC | O_CLOEXEC) : -1);
  if (temp.get() < 0) {
    throw Refusal{kExitWrite,
                  audioCreateFailure(fileName, std::string(std::strerror(errno)) + ".")};
  }

  const std::optional<int64_t> seam =
      isMp3(*format) ? mp3Seam(Keyer(text, morseTiming(settings.wpm, settings.effectiveWpm),
                                     settings.frequency, format->sampleRate),
                               format->sampleRate)
                     : std::nullopt;
  if (!seam || writeMp3Halves(fileName, temp.get(), *format, text, settings, *seam, progress) ==
                   Mp3Halves::kNotJoined) {
    if (seam && (ftruncate(temp.get(), 0) != 0 || lseek(temp.get(), 0, SEEK_SET) != 0)) {
      failWrite(fileName, errno);
    }
    writeWhole(fileName, temp.get(), *format, text, settings, progress);
  }
  if (!temp.close()) failWrite(fileName, errno);
  return pending;
}

void writeMorseAudio(const std::string& fileName, std::string_view text,
                     const AudioSettings& settings, const AudioProgress& progress) {
  PendingFile pending = prepareMorseAudio(fileName, text, settings, progress);
  if (!pending.commit()) failWrite(fileName, errno);
}

}  // namespace kc
