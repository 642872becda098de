#include "audio/soundFile.h"

#include <fcntl.h>
#include <lame/lame.h>
#include <ogg/ogg.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utf8proc.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "audio/keyer.h"
#include "audio/morseCode.h"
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

// 16 kbit/s is plenty for a keyed tone. LAME's quality 7 skips analysis
// that only music needs: a pure tone comes out the same, at half the time.
constexpr int kMp3Kbps = 16;
constexpr int kMp3Quality = 7;

constexpr size_t kBlockSamples = 8192;

// A long MP3 is encoded as two halves on two cores and the halves' frames
// are joined. At 8 kHz at 16 kbit/s every frame holds 576 samples in 144
// bytes, and LAME's output lags its input by 1105 samples (576 in the
// encoder, 529 in the decoder's filter bank). The second half starts at a
// frame boundary L inside a silence; the first half's frames are kept up
// to L, and the second half's own lead-in of 1105 silent samples then
// stands where the text is silent anyway, so every tone keeps its sample.
constexpr int64_t kMp3FrameSamples = 576;
constexpr int64_t kMp3FrameBytes = 144;
constexpr int64_t kMp3Lag = 1105;
// Silence kept before the lead-in: the reach of a frame's window, so that
// the first half's last frame holds no tone the dropped frames would have
// finished. After the seam the second half needs none: it starts afresh.
constexpr int64_t kMp3SeamMargin = kMp3FrameSamples;
// Below this much audio a second thread saves nothing worth having.
constexpr int64_t kMp3SplitSeconds = 60;

// The descriptor the encoders write to, closed on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes it now; false with errno set when the system reports a failure.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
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

bool isMp3(const SoundFormat& format) {
  return (format.sfFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG;
}

// An encoder on an open descriptor, closed when it goes; the descriptor
// stays open. MP3 goes to LAME itself: through libsndfile LAME keeps its
// default, slow analysis, which a keyed tone does not need and which made
// an MP3 take longer than ebook2cw's; the frames are the same.
class Encoder {
 public:
  Encoder(int fd, const SoundFormat& format) : fd_(fd), mp3_(isMp3(format)) {
    if (mp3_) {
      openLame(format.sampleRate);
      return;
    }
    SF_INFO info = {};
    info.samplerate = format.sampleRate;
    info.channels = 1;
    info.format = format.sfFormat;
    file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
  }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
  ~Encoder() {
    if (file_ != nullptr) sf_close(file_);
    if (lame_ != nullptr) lame_close(lame_);
  }
  bool ok() const { return file_ != nullptr || lame_ != nullptr; }
  // Why the last step failed, as a sentence.
  std::string reason() const {
    // libsndfile's Ogg writer reports a failed write as an internal error;
    // the system's own reason (a full disk, say) is the one to show.
    if (errno_ != 0) return std::string(std::strerror(errno_)) + ".";
    if (!mp3_) return sndfileReason(file_);
    return lame_ == nullptr ? "the MP3 encoder could not be set up." : "the MP3 encoder failed.";
  }
  // Renders from the keyer up to sample end (exclusive) and encodes it;
  // false when a write fails or stop is set.
  bool encode(Keyer& keyer, int64_t end, std::span<float> block,
              const std::atomic<bool>& stop = std::atomic<bool>{false}) {
    while (keyer.position() < end && !stop.load(std::memory_order_relaxed)) {
      const auto room = static_cast<size_t>(
          std::min<int64_t>(static_cast<int64_t>(block.size()), end - keyer.position()));
      const size_t count = keyer.render(block.first(room));
      if (count == 0) break;
      if (!write(block.first(count))) return false;
    }
    return !stop.load(std::memory_order_relaxed);
  }
  // Flushes and closes; an empty text on success, otherwise the reason.
  std::string close() {
    if (mp3_) {
      const int flushed = lame_encode_flush(lame_, bytes_.data(), static_cast<int>(bytes_.size()));
      const bool written = flushed >= 0 && writeBytes(static_cast<size_t>(flushed));
      std::string failure = written ? "" : reason();
      lame_close(lame_);
      lame_ = nullptr;
      return failure;
    }
    errno = 0;
    const int closed = sf_close(file_);
    const int error = errno;
    file_ = nullptr;
    if (closed == 0) return "";
    return error != 0 ? std::string(std::strerror(error)) + "."
                      : std::string(sf_error_number(closed));
  }

 private:
  void openLame(int sampleRate) {
    lame_ = lame_init();
    if (lame_ == nullptr) return;
    lame_set_num_channels(lame_, 1);
    lame_set_mode(lame_, MONO);
    lame_set_in_samplerate(lame_, sampleRate);
    lame_set_out_samplerate(lame_, sampleRate);
    lame_set_VBR(lame_, vbr_off);
    lame_set_brate(lame_, kMp3Kbps);
    lame_set_quality(lame_, kMp3Quality);
    // Frames only, as libsndfile wrote them: no tag frame, no ID3 tag.
    lame_set_bWriteVbrTag(lame_, 0);
    lame_set_write_id3tag_automatic(lame_, 0);
    if (lame_init_params(lame_) < 0) {
      lame_close(lame_);
      lame_ = nullptr;
    }
  }
  bool write(std::span<const float> samples) {
    if (!mp3_) {
      const auto count = static_cast<sf_count_t>(samples.size());
      errno = 0;
      if (sf_write_float(file_, samples.data(), count) == count) return true;
      errno_ = errno;
      return false;
    }
    // LAME's bound for the bytes that n samples may yield.
    bytes_.resize(samples.size() * 5 / 4 + 7200);
    const int made = lame_encode_buffer_ieee_float(lame_, samples.data(), samples.data(),
                                                   static_cast<int>(samples.size()), bytes_.data(),
                                                   static_cast<int>(bytes_.size()));
    return made >= 0 && writeBytes(static_cast<size_t>(made));
  }
  bool writeBytes(size_t count) {
    for (size_t at = 0; at < count;) {
      const ssize_t n = ::write(fd_, bytes_.data() + at, count - at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        errno_ = n < 0 ? errno : ENOSPC;
        return false;
      }
      at += static_cast<size_t>(n);
    }
    return true;
  }

  int fd_;
  bool mp3_;
  SNDFILE* file_ = nullptr;
  lame_global_flags* lame_ = nullptr;
  std::vector<unsigned char> bytes_ = std::vector<unsigned char>(7200);
  int errno_ = 0;
};

bool isOgg(const SoundFormat& format) {
  return (format.sfFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG;
}

// libsndfile numbers an Ogg stream from the clock, so the same text made
// twice would differ in every page header. The stream gets a number made
// from the text and settings instead, and each page its checksum again.
uint32_t oggSerial(std::string_view text, const AudioSettings& settings) {
  uint32_t hash = 2166136261U;  // FNV-1a
  const auto mix = [&](std::string_view bytes) {
    for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619U;
  };
  mix(text);
  for (const double value : {settings.wpm, settings.effectiveWpm, settings.frequency}) {
    mix(std::to_string(value));
  }
  return hash;
}

// Sets the stream number of every page of the Ogg file open on fd; false
// with errno set when the file cannot be read or written back.
bool renumberOggPages(int fd, uint32_t serial) {
  constexpr size_t kHeader = 27;  // up to the segment count
  std::vector<unsigned char> page(kHeader + 255 + 255 * 255);
  for (off_t at = 0;;) {
    const ssize_t got = pread(fd, page.data(), kHeader + 255, at);
    if (got == 0) return true;
    if (got < 0) return false;
    if (static_cast<size_t>(got) < kHeader || std::memcmp(page.data(), "OggS", 4) != 0) {
      errno = EILSEQ;
      return false;
    }
    const size_t segments = page[26];
    if (static_cast<size_t>(got) < kHeader + segments) {
      errno = EILSEQ;
      return false;
    }
    size_t size = kHeader + segments;
    for (size_t i = 0; i < segments; ++i) size += page[kHeader + i];
    if (pread(fd, page.data(), size, at) != static_cast<ssize_t>(size)) {
      if (errno == 0) errno = EILSEQ;
      return false;
    }
    for (int i = 0; i < 4; ++i) page[14 + i] = static_cast<unsigned char>(serial >> (8 * i));
    ogg_page header{page.data(), static_cast<long>(kHeader + segments),
                    page.data() + kHeader + segments, static_cast<long>(size - kHeader - segments)};
    ogg_page_checksum_set(&header);
    if (pwrite(fd, page.data(), kHeader, at) != static_cast<ssize_t>(kHeader)) return false;
    at += static_cast<off_t>(size);
  }
}

// The sample where a second half may start: the first frame boundary past
// the middle with silence over the lead-in and the margin before it, or
// nothing (a short text, a single core, no long enough silence).
std::optional<int64_t> mp3Seam(const Keyer& keyer, int sampleRate) {
  const int64_t total = keyer.totalSamples();
  if (total < kMp3SplitSeconds * sampleRate || std::thread::hardware_concurrency() < 2) {
    return std::nullopt;
  }
  const auto seamIn = [](const Keyer::Silence& quiet) {
    const int64_t earliest = quiet.first + kMp3SeamMargin + kMp3Lag;
    return (earliest + kMp3FrameSamples - 1) / kMp3FrameSamples * kMp3FrameSamples;
  };
  const auto quiet =
      keyer.silenceFrom(total / 2, [&](const Keyer::Silence& q) { return seamIn(q) <= q.last; });
  if (!quiet) return std::nullopt;
  return seamIn(*quiet);
}

// A file for the second half beside the target, with no name, so that
// nothing is left behind however the run ends; -1 with errno on failure.
int unnamedFileBeside(const std::string& target) {
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  std::string name = folder + "/.keyclacker-XXXXXX";
  const int named = mkstemp(name.data());
  if (named >= 0) unlink(name.c_str());
  return named;
}

// Copies the whole of from onto the end of to; false with errno on failure.
bool append(int from, int to, off_t at) {
  off_t in = 0;
  for (;;) {
    const ssize_t n = copy_file_range(from, &in, to, &at, 1 << 24, 0);
    if (n == 0) return true;
    if (n > 0) continue;
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return false;
    break;
  }
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t n = pread(from, buffer.data(), buffer.size(), in);
    if (n < 0) return false;
    if (n == 0) return true;
    if (pwrite(to, buffer.data(), static_cast<size_t>(n), at) != n) return false;
    in += n;
    at += n;
  }
}

// True when the file is a run of whole 144-byte frames, as the seam needs.
bool wholeFrames(int fd, off_t frames) {
  struct stat info;
  unsigned char header[2] = {};
  return fstat(fd, &info) == 0 && info.st_size % kMp3FrameBytes == 0 &&
         info.st_size / kMp3FrameBytes >= frames && pread(fd, header, 2, 0) == 2 &&
         header[0] == 0xFF && (header[1] & 0xE0) == 0xE0;
}

// Encodes the text as MP3 into fd in two halves at once, split at seam.
// Returns false when the halves cannot be joined (the caller encodes it
// whole); throws AudioError for a failed write.
bool writeMp3Halves(const std::string& fileName, int fd, const SoundFormat& format,
                    const std::string_view text, const AudioSettings& settings, int64_t seam,
                    const AudioProgress& progress) {
  const Timing timing = morseTiming(settings.wpm, settings.effectiveWpm);
  Keyer first(text, timing, settings.frequency, format.sampleRate);
  Keyer second(text, timing, settings.frequency, format.sampleRate);
  second.seek(seam);
  const int64_t total = first.totalSamples();

  const Descriptor other(unnamedFileBeside(fileName));
  if (other.get() < 0) failWrite(fileName, std::string(std::strerror(errno)) + ".");
  Encoder head(fd, format);
  Encoder tail(other.get(), format);
  if (!head.ok()) failWrite(fileName, head.reason());
  if (!tail.ok()) failWrite(fileName, tail.reason());
  std::vector<float> headBlock(kBlockSamples), tailBlock(kBlockSamples);
  // The first block of each on this thread: the encoder fills tables
  // shared by all its instances as it encodes its first frame.
  constexpr auto kBlock = static_cast<int64_t>(kBlockSamples);
  if (!head.encode(first, std::min(seam, kBlock), headBlock)) failWrite(fileName, head.reason());
  if (!tail.encode(second, std::min(total, seam + kBlock), tailBlock)) {
    failWrite(fileName, tail.reason());
  }

  std::atomic<bool> stop{false}, done{false}, failed{false};
  std::atomic<int64_t> tailDone{0};
  std::jthread worker([&] {
    while (!stop && second.position() < total) {
      const int64_t end =
          std::min(total, second.position() + 16 * static_cast<int64_t>(kBlockSamples));
      if (!tail.encode(second, end, tailBlock, stop)) {
        failed = !stop.load();
        break;
      }
      tailDone = second.position() - seam;
    }
    done = true;
  });
  struct Stopper {
    std::atomic<bool>& stop;
    ~Stopper() { stop = true; }
  } stopper{stop};  // destroyed before the worker is joined
  while (first.position() < seam) {
    const int64_t end = std::min(seam, first.position() + static_cast<int64_t>(kBlockSamples));
    if (!head.encode(first, end, headBlock)) failWrite(fileName, head.reason());
    if (progress) progress(first.position() + tailDone, total);
  }
  while (!done) {
    if (progress) progress(first.position() + tailDone, total);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  worker.join();
  if (failed) failWrite(fileName, tail.reason());
  if (std::string failure = head.close(); !failure.empty()) failWrite(fileName, failure);
  if (std::string failure = tail.close(); !failure.empty()) failWrite(fileName, failure);

  const off_t kept = seam / kMp3FrameSamples;
  if (!wholeFrames(fd, kept) || !wholeFrames(other.get(), 0)) return false;
  if (ftruncate(fd, kept * kMp3FrameBytes) != 0 ||
      !append(other.get(), fd, kept * kMp3FrameBytes)) {
    failWrite(fileName, std::string(std::strerror(errno)) + ".");
  }
  if (progress) progress(total, total);
  return true;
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
  Descriptor temp(opened ? ::open(pending.path().c_str(), O_RDWR | O_TRUNC | O_CLOEXEC) : -1);
  if (temp.get() < 0) {
    throw AudioError{"\nError: can't write the audio file <" + fileName +
                     ">: " + std::strerror(errno) + ".\n"};
  }

  const std::optional<int64_t> seam =
      isMp3(*format) ? mp3Seam(Keyer(text, morseTiming(settings.wpm, settings.effectiveWpm),
                                     settings.frequency, format->sampleRate),
                               format->sampleRate)
                     : std::nullopt;
  if (!seam || !writeMp3Halves(fileName, temp.get(), *format, text, settings, *seam, progress)) {
    if (seam && (ftruncate(temp.get(), 0) != 0 || lseek(temp.get(), 0, SEEK_SET) != 0)) {
      failWrite(fileName, std::string(std::strerror(errno)) + ".");
    }
    Encoder encoder(temp.get(), *format);
    if (!encoder.ok()) failWrite(fileName, encoder.reason());
    Keyer keyer(text, morseTiming(settings.wpm, settings.effectiveWpm), settings.frequency,
                format->sampleRate);
    std::vector<float> block(kBlockSamples);
    while (keyer.position() < keyer.totalSamples()) {
      const int64_t end =
          std::min(keyer.totalSamples(), keyer.position() + static_cast<int64_t>(kBlockSamples));
      if (!encoder.encode(keyer, end, block)) failWrite(fileName, encoder.reason());
      if (progress) progress(keyer.position(), keyer.totalSamples());
    }
    if (std::string failure = encoder.close(); !failure.empty()) failWrite(fileName, failure);
    if (isOgg(*format)) {
      errno = 0;
      if (!renumberOggPages(temp.get(), oggSerial(text, settings))) {
        failWrite(fileName, std::string(std::strerror(errno)) + ".");
      }
    }
  }
  if (!temp.close()) failWrite(fileName, std::string(std::strerror(errno)) + ".");
  return pending;
}

void writeMorseAudio(const std::string& fileName, std::string_view text,
                     const AudioSettings& settings, const AudioProgress& progress) {
  PendingFile pending = prepareMorseAudio(fileName, text, settings, progress);
  if (!pending.commit()) failWrite(fileName, std::string(std::strerror(errno)) + ".");
}

}  // namespace kc
