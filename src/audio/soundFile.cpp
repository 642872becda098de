#include "audio/soundFile.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utf8proc.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "audio/keyer.h"
#include "audio/morseCode.h"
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

// libsndfile picks an MP3 bit rate of 8 to 64 kbit/s at 8 kHz from its
// compression level (0 = 64); 16 kbit/s is plenty for a keyed tone.
constexpr double kMp3Compression = (64.0 - 16.0) / (64.0 - 8.0);

constexpr size_t kBlockSamples = 8192;

// The temporary file being written, for the signal handler: an interrupt
// must not leave it behind. Only async-signal-safe calls are made there.
char gTempPath[4096];
volatile std::sig_atomic_t gTempActive = 0;

extern "C" void removeTempAndReraise(int signal) {
  if (gTempActive != 0) unlink(gTempPath);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

constexpr std::array kCleanupSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ};

// Removes the temporary file on every way out but success: errors,
// exceptions from the progress callback, and the signals above.
class TempFile {
 public:
  explicit TempFile(const std::string& target) {
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    path_ = folder + "." + base + ".XXXXXX";
    if (path_.size() >= sizeof gTempPath) {
      errno = ENAMETOOLONG;
      return;
    }
    std::memcpy(gTempPath, path_.c_str(), path_.size() + 1);
    // A signal the caller ignores stays ignored (nohup, or a write past a
    // file size limit that should fail as a write error).
    for (size_t i = 0; i < kCleanupSignals.size(); ++i) {
      sigaction(kCleanupSignals[i], nullptr, &saved_[i]);
      if (saved_[i].sa_handler == SIG_IGN) continue;
      struct sigaction action = {};
      action.sa_handler = removeTempAndReraise;
      sigemptyset(&action.sa_mask);
      sigaction(kCleanupSignals[i], &action, nullptr);
    }
    installed_ = true;
    // The signals wait while the name is made, so the handler never sees a
    // file it does not know about.
    sigset_t block, old;
    sigemptyset(&block);
    for (int s : kCleanupSignals) sigaddset(&block, s);
    sigprocmask(SIG_BLOCK, &block, &old);
    fd_ = mkstemp(gTempPath);
    const int error = errno;
    if (fd_ >= 0) {
      path_ = gTempPath;
      gTempActive = 1;
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
    errno = error;
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (fd_ >= 0) close(fd_);
    if (gTempActive != 0) unlink(path_.c_str());
    gTempActive = 0;
    if (!installed_) return;
    for (size_t i = 0; i < kCleanupSignals.size(); ++i) {
      sigaction(kCleanupSignals[i], &saved_[i], nullptr);
    }
  }

  int fd() const { return fd_; }
  // Flushes the file to disk, closes it and renames it over the target;
  // false with errno set when any step fails.
  bool commit(const std::string& target) {
    if (fsync(fd_) != 0) return false;
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) return false;
    if (rename(path_.c_str(), target.c_str()) != 0) return false;
    gTempActive = 0;
    return true;
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool installed_ = false;
  std::array<struct sigaction, kCleanupSignals.size()> saved_{};
};

// The permissions the target gets: those of the file it replaces, else
// the usual ones for a new file under the process's umask.
mode_t targetMode(const std::string& target) {
  struct stat info;
  if (stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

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

[[noreturn]] void failWrite(const std::string& fileName, std::string_view reason) {
  throw AudioError{"\nError: writing the audio file <" + fileName +
                   "> failed: " + std::string(reason) + "\n"};
}

std::string sndfileReason(SNDFILE* file) {
  std::string reason = sf_strerror(file);
  // libsndfile reports system errors as "System error : <text>."
  if (const size_t colon = reason.find(" : "); colon != std::string::npos) {
    reason.erase(0, colon + 3);
  }
  while (!reason.empty() && reason.back() == '.') reason.pop_back();
  return reason + ".";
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

void writeMorseAudio(const std::string& fileName, std::string_view text,
                     const AudioSettings& settings, const AudioProgress& progress) {
  const SoundFormat* format = soundFormatFor(fileName);
  if (format == nullptr) {
    throw AudioError{"\nError: the audio file <" + fileName + "> must end in " + soundEndings() +
                     ".\n"};
  }
  if (std::string message = unkeyableMessage(text); !message.empty()) {
    throw AudioError{std::move(message)};
  }

  const mode_t mode = targetMode(fileName);
  TempFile temp(fileName);
  if (temp.fd() < 0) {
    throw AudioError{"\nError: can't write the audio file <" + fileName +
                     ">: " + std::strerror(errno) + ".\n"};
  }
  fchmod(temp.fd(), mode);

  SF_INFO info = {};
  info.samplerate = format->sampleRate;
  info.channels = 1;
  info.format = format->sfFormat;
  SNDFILE* file = sf_open_fd(temp.fd(), SFM_WRITE, &info, SF_FALSE);
  if (file == nullptr) failWrite(fileName, sndfileReason(nullptr));
  struct Closer {
    SNDFILE*& file;
    ~Closer() {
      if (file != nullptr) sf_close(file);
    }
  } closer{file};
  if ((format->sfFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG) {
    int bitrateMode = SF_BITRATE_MODE_CONSTANT;
    double compression = kMp3Compression;
    sf_command(file, SFC_SET_BITRATE_MODE, &bitrateMode, sizeof bitrateMode);
    sf_command(file, SFC_SET_COMPRESSION_LEVEL, &compression, sizeof compression);
  }

  Keyer keyer(text, morseTiming(settings.wpm, settings.effectiveWpm), settings.frequency,
              format->sampleRate);
  std::vector<float> block(kBlockSamples);
  while (const size_t count = keyer.render(block)) {
    if (sf_write_float(file, block.data(), static_cast<sf_count_t>(count)) !=
        static_cast<sf_count_t>(count)) {
      failWrite(fileName, sndfileReason(file));
    }
    if (progress) progress(keyer.position(), keyer.totalSamples());
  }
  const int closed = sf_close(file);
  file = nullptr;
  if (closed != 0) failWrite(fileName, sf_error_number(closed));
  if (!temp.commit(fileName)) failWrite(fileName, std::string(std::strerror(errno)) + ".");
}

}  // namespace kc
