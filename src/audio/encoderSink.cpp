/*
 * Builds the sink that encodes mono float blocks in one sound format onto a descriptor it does not
 * own. openEncoder sends MP3 to LameSink, which drives LAME directly and writes the bytes itself,
 * and every other format to SndfileSink over libsndfile; openStreamEncoder instead uses
 * WavStreamSink for WAV, whose header is written whole from the sample count given. Blocks go to
 * write in order, and SndfileSink and LameSink are then finished, closing the file or flushing the
 * encoder. Every failure, at setup, while writing or on finishing, throws Refusal with kExitWrite
 * and a reason ending in a full stop.
 */
#include "audio/encoderSink.h"

#include <lame/lame.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/exitCodes.h"
#include "core/refusal.h"

namespace kc {
namespace {

// 16 kbit/s is plenty for a keyed tone. LAME's quality 7 skips analysis
// that only music needs: a pure tone comes out the same, at half the time.
constexpr int kMp3Kbps = 16;
constexpr int kMp3Quality = 7;

// Adds a full stop to strerror's text, so every reason passed to failWrite reads as a sentence.
std::string systemReason(int error) { return std::string(std::strerror(error)) + "."; }

[[noreturn]] void failWrite(const std::string& fileName, std::string_view reason) {
  throw Refusal{kExitWrite, audioWriteFailure(fileName, reason)};
}

// With a null handle sf_strerror gives the error of the last failed open. Everything up to and
// including " : " is dropped and trailing full stops are trimmed before one is added, so "System
// error : No space left on device." becomes "No space left on device.".
std::string sndfileReason(SNDFILE* file) {
  std::string reason = sf_strerror(file);
  // libsndfile reports system errors as "System error : <text>."
  if (const size_t colon = reason.find(" : "); colon != std::string::npos) {
    reason.erase(0, colon + 3);
  }
  while (!reason.empty() && reason.back() == '.') reason.pop_back();
  return reason + ".";
}

class SndfileSink final : public AudioSink {
 public:
  SndfileSink(int fd, const SoundFormat& format, const std::string& fileName)
      : rate_(format.sampleRate), fileName_(fileName) {
    SF_INFO info = {};
    info.samplerate = format.sampleRate;
    info.channels = 1;
    info.format = format.sfFormat;
    // SF_FALSE leaves fd open when the file is closed; a failed open gives no handle, so the
    // reason comes from libsndfile's last error.
    file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    if (file_ == nullptr) failWrite(fileName_, sndfileReason(nullptr));
  }
  SndfileSink(const SndfileSink&) = delete;
  SndfileSink& operator=(const SndfileSink&) = delete;
  ~SndfileSink() override {
    if (file_ != nullptr) sf_close(file_);
  }
  int sampleRate() const override { return rate_; }
  void write(std::span<const float> block) override {
    const auto count = static_cast<sf_count_t>(block.size());
    // errno is cleared first so that a value left over from an earlier call is not taken as the
    // cause of this write's failure.
    errno = 0;
    if (sf_write_float(file_, block.data(), count) == count) return;
    // libsndfile's Ogg writer reports a failed write as an internal error;
    // the system's own reason (a full disk, say) is the one to show.
    failWrite(fileName_, errno != 0 ? systemReason(errno) : sndfileReason(file_));
  }
  void finish() override {
    errno = 0;
    const int closed = sf_close(file_);
    // errno is saved at once, before anything else can change it, and file_ is cleared whatever
    // the result so that the destructor does not close the file a second time.
    const int error = errno;
    file_ = nullptr;
    if (closed == 0) return;
    failWrite(fileName_, error != 0 ? systemReason(error) : std::string(sf_error_number(closed)));
  }

 private:
  int rate_;
  std::string fileName_;
  SNDFILE* file_ = nullptr;
};

class LameSink final : public AudioSink {
 public:
  LameSink(int fd, const SoundFormat& format, const std::string& fileName)
      : fd_(fd), rate_(format.sampleRate), fileName_(fileName) {
    lame_ = lame_init();
    // If lame_init fails or the parameters are refused, the handle is closed here and the
    // constructor throws; a throwing constructor runs no destructor, so nothing else would close
    // it.
    if (lame_ != nullptr) {
      lame_set_num_channels(lame_, 1);
      lame_set_mode(lame_, MONO);
      lame_set_in_samplerate(lame_, rate_);
      // An output rate equal to the input rate keeps LAME from resampling.
      lame_set_out_samplerate(lame_, rate_);
      lame_set_VBR(lame_, vbr_off);
      lame_set_brate(lame_, kMp3Kbps);
      lame_set_quality(lame_, kMp3Quality);
      // Frames only, as libsndfile wrote them: no tag frame, no ID3 tag.
      lame_set_bWriteVbrTag(lame_, 0);
      lame_set_write_id3tag_automatic(lame_, 0);
      if (lame_init_params(lame_) >= 0) return;
      lame_close(lame_);
    }
    failWrite(fileName_, "the MP3 encoder could not be set up.");
  }
  LameSink(const LameSink&) = delete;
  LameSink& operator=(const LameSink&) = delete;
  ~LameSink() override {
    if (lame_ != nullptr) lame_close(lame_);
  }
  int sampleRate() const override { return rate_; }
  void write(std::span<const float> block) override {
    // LAME's bound for the bytes that n samples may yield.
    bytes_.resize(block.size() * 5 / 4 + 7200);
    const int made = lame_encode_buffer_ieee_float(lame_, block.data(), block.data(),
                                                   static_cast<int>(block.size()), bytes_.data(),
                                                   static_cast<int>(bytes_.size()));
    if (made < 0) failWrite(fileName_, "the MP3 encoder failed.");
    writeBytes(static_cast<size_t>(made));
  }
  void finish() override {
    const int flushed = lame_encode_flush(lame_, bytes_.data(), static_cast<int>(bytes_.size()));
    if (flushed < 0) failWrite(fileName_, "the MP3 encoder failed.");
    writeBytes(static_cast<size_t>(flushed));
    // Cleared after closing so the destructor does not close the handle again.
    lame_close(lame_);
    lame_ = nullptr;
  }

 private:
  void writeBytes(size_t count) {
    // Loops until every byte is out: a short write resumes at the offset, EINTR retries, and a
    // write of zero bytes sets no errno, so it is reported as ENOSPC.
    for (size_t at = 0; at < count;) {
      const ssize_t n = ::write(fd_, bytes_.data() + at, count - at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) failWrite(fileName_, systemReason(n < 0 ? errno : ENOSPC));
      at += static_cast<size_t>(n);
    }
  }

  int fd_;
  int rate_;
  std::string fileName_;
  lame_global_flags* lame_ = nullptr;
  std::vector<unsigned char> bytes_ = std::vector<unsigned char>(7200);
};

// WAV for a pipe or a device, which libsndfile refuses to stream because
// it would go back to write the sizes: the length is known before the
// first sample, so the header is written whole first.
class WavStreamSink final : public AudioSink {
 public:
  WavStreamSink(int fd, const SoundFormat& format, const std::string& fileName, int64_t samples)
      : fd_(fd), rate_(format.sampleRate), fileName_(fileName) {
    // Two bytes for each 16-bit sample, in the 32-bit sizes WAV holds. For 48000 samples at 48000
    // Hz the data size is 96000, the RIFF size 36 + 96000 = 96036 and the byte rate 96000.
    const auto data = static_cast<uint32_t>(2 * samples);
    const auto rate = static_cast<uint32_t>(rate_);
    std::string header = "RIFF";
    // Appends value in little-endian order, using the given number of bytes.
    const auto put = [&header](uint32_t value, int bytes) {
      for (int i = 0; i < bytes; ++i) header += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put(36 + data, 4);
    header += "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(rate, 4);
    put(2 * rate, 4);
    // Block align of 2 bytes per frame, then 16 bits per sample.
    put(2, 2);
    put(16, 2);
    header += "data";
    put(data, 4);
    writeAll(header.data(), header.size());
  }
  int sampleRate() const override { return rate_; }
  void write(std::span<const float> block) override {
    pcm_.resize(2 * block.size());
    for (size_t i = 0; i < block.size(); ++i) {
      // Clamped to [-1, 1], scaled by 32767 and rounded: 1.0 gives 32767, -1.0 gives -32767, and
      // 0.5 gives 16383.5, which lrint rounds to the even 16384. The low byte is stored first.
      const auto value = static_cast<int16_t>(
          std::lrint(std::clamp(block[i], -1.0f, 1.0f) * static_cast<float>(0x7FFF)));
      pcm_[2 * i] = static_cast<char>(value & 0xFF);
      pcm_[2 * i + 1] = static_cast<char>((value >> 8) & 0xFF);
    }
    writeAll(pcm_.data(), pcm_.size());
  }

 private:
  void writeAll(const char* bytes, size_t count) {
    for (size_t at = 0; at < count;) {
      const ssize_t n = ::write(fd_, bytes + at, count - at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) failWrite(fileName_, systemReason(n < 0 ? errno : ENOSPC));
      at += static_cast<size_t>(n);
    }
  }

  int fd_;
  int rate_;
  std::string fileName_;
  std::vector<char> pcm_;
};

}  // namespace

std::unique_ptr<AudioSink> openStreamEncoder(int fd, const SoundFormat& format,
                                             const std::string& fileName, int64_t samples) {
  // The sub-format bits are masked off, so every WAV encoding takes the streaming sink.
  if ((format.sfFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV) {
    return std::make_unique<WavStreamSink>(fd, format, fileName, samples);
  }
  return openEncoder(fd, format, fileName);
}

bool isMp3(const SoundFormat& format) {
  return (format.sfFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG;
}

bool isOgg(const SoundFormat& format) {
  return (format.sfFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG;
}

std::unique_ptr<AudioSink> openEncoder(int fd, const SoundFormat& format,
                                       const std::string& fileName) {
  if (isMp3(format)) return std::make_unique<LameSink>(fd, format, fileName);
  return std::make_unique<SndfileSink>(fd, format, fileName);
}

}  // namespace kc
