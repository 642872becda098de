#include "audio/soundFile.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>
#include <utf8proc.h>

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

std::string showChar(char32_t c) {
  const auto category = utf8proc_category(static_cast<utf8proc_int32_t>(c));
  const bool invisible = c == 0xFFFD || category == UTF8PROC_CATEGORY_CC ||
                         category == UTF8PROC_CATEGORY_CF || category == UTF8PROC_CATEGORY_CS ||
                         category == UTF8PROC_CATEGORY_CO || category == UTF8PROC_CATEGORY_CN ||
                         category == UTF8PROC_CATEGORY_ZS || category == UTF8PROC_CATEGORY_ZL ||
                         category == UTF8PROC_CATEGORY_ZP || category == UTF8PROC_CATEGORY_MN ||
                         category == UTF8PROC_CATEGORY_ME;
  if (!invisible) return encodeUtf8(std::u32string(1, c));
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  return code;
}

[[noreturn]] void failWrite(const std::string& fileName, int error) {
  throw AudioError{audioWriteFailure(fileName, std::string(std::strerror(error)) + ".")};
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

std::string unkeyableMessage(std::string_view text) {
  const std::u32string found = unkeyableChars(text);
  if (found.empty()) return "";
  std::string shown;
  for (char32_t c : found) {
    if (!shown.empty()) shown += ' ';
    shown += showChar(c);
  }
  return "\nError: no Morse code for <" + shown +
         "> in the practice text, so it can't be keyed as audio. Leave "
         "these characters out of the lists and files the text is made from.\n";
}

PendingFile prepareMorseAudio(const std::string& fileName, std::string_view text,
                              const AudioSettings& settings, const AudioProgress& progress) {
  const SoundFormat* format = soundFormatFor(fileName);
  if (format == nullptr) {
    throw AudioError{"\nError: the audio file <" + fileName + "> must end in " + soundEndings() +
                     ".\n"};
  }
  if (std::string message = unkeyableMessage(text); !message.empty()) {
    throw AudioError{std::move(message)};
  }

  PendingFile pending;
  errno = 0;
  const bool opened = pending.open(fileName);
  Fd temp(opened ? ::open(pending.path().c_str(), O_RDWR | O_TRUNC | O_CLOEXEC) : -1);
  if (temp.get() < 0) {
    throw AudioError{"\nError: can't write the audio file <" + fileName +
                     ">: " + std::strerror(errno) + ".\n"};
  }

  // Two halves meet in a silence, and band conditions leave none.
  const bool conditions = settings.conditions.onAir() || settings.conditions.shapesKeying();
  const std::optional<int64_t> seam =
      isMp3(*format) && !conditions
          ? mp3Seam(Keyer(text, morseTiming(settings.wpm, settings.effectiveWpm),
                          settings.frequency, format->sampleRate),
                    format->sampleRate)
          : std::nullopt;
  if (!seam || !writeMp3Halves(fileName, temp.get(), *format, text, settings, *seam, progress)) {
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
