#include "audio/mp3Halves.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "audio/encoderSink.h"
#include "core/exitCodes.h"
#include "core/refusal.h"
#include "util/fd.h"

namespace kc {
namespace {

// At 8 kHz at 16 kbit/s every frame holds 576 samples in 144 bytes, and
// LAME's output lags its input by 1105 samples (576 in the encoder, 529 in
// the decoder's filter bank). The second half starts at a frame boundary L
// inside a silence; the first half's frames are kept up to L, and the
// second half's own lead-in of 1105 silent samples then stands where the
// text is silent anyway, so every tone keeps its sample.
constexpr int64_t kMp3FrameSamples = 576;
constexpr int64_t kMp3FrameBytes = 144;
constexpr int64_t kMp3Lag = 1105;
// Silence kept before the lead-in: the reach of a frame's window, so that
// the first half's last frame holds no tone the dropped frames would have
// finished. After the seam the second half needs none: it starts afresh.
constexpr int64_t kMp3SeamMargin = kMp3FrameSamples;
// Below this much audio a second thread saves nothing worth having.
constexpr int64_t kMp3SplitSeconds = 60;

[[noreturn]] void failWrite(const std::string& fileName, int error) {
  throw Refusal{kExitWrite, audioWriteFailure(fileName, std::string(std::strerror(error)) + ".")};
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

// Renders the second half block by block, so that a stop is heard soon; a
// failed write is kept for the first thread to raise.
struct TailWork {
  TailWork(Keyer& k, AudioSink& s, int64_t from, int64_t to)
      : keyer(k), sink(s), seam(from), total(to) {}
  Keyer& keyer;
  AudioSink& sink;
  int64_t seam, total;
  std::vector<float> block = std::vector<float>(kBlockSamples);
  std::atomic<bool> stop{false}, done{false};
  std::atomic<int64_t> rendered{0};
  std::optional<Refusal> failure;

  // Renders the next block; false once the half is done, failed or stopped.
  bool step() {
    if (stop || done) return false;
    try {
      const auto end = std::min(total, keyer.position() + static_cast<int64_t>(kBlockSamples));
      renderInto(keyer, end, sink, block);
      rendered = keyer.position() - seam;
    } catch (const Refusal& error) {
      failure = error;
      done = true;
    }
    if (keyer.position() >= total) done = true;
    return !done;
  }
};

}  // namespace

std::jthread startThread(std::function<void()> work) { return std::jthread(std::move(work)); }

std::optional<int64_t> mp3Seam(const Keyer& keyer, int sampleRate, unsigned cores) {
  const int64_t total = keyer.totalSamples();
  if (total < kMp3SplitSeconds * sampleRate || cores < 2) {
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

Mp3Halves writeMp3Halves(const std::string& fileName, const std::string& target, int fd,
                         const SoundFormat& format, std::string_view text,
                         const AudioSettings& settings, int64_t seam, const AudioProgress& progress,
                         const ThreadStart& start) {
  const Timing timing = morseTiming(settings.wpm, settings.effectiveWpm);
  Keyer first(text, timing, settings.frequency, format.sampleRate);
  Keyer second(text, timing, settings.frequency, format.sampleRate);
  second.seek(seam);
  const int64_t total = first.totalSamples();

  const Fd other(unnamedFileBeside(target));
  if (!other) failWrite(fileName, errno);
  const std::unique_ptr<AudioSink> head = openEncoder(fd, format, fileName);
  const std::unique_ptr<AudioSink> tail = openEncoder(other.get(), format, fileName);
  std::vector<float> block(kBlockSamples);
  // The first block of each on this thread: the encoder fills tables
  // shared by all its instances as it encodes its first frame.
  constexpr auto kBlock = static_cast<int64_t>(kBlockSamples);
  renderInto(first, std::min(seam, kBlock), *head, block);
  renderInto(second, std::min(total, seam + kBlock), *tail, block);

  TailWork work(second, *tail, seam, total);
  std::jthread worker;
  try {
    worker = start([&work] {
      while (work.step()) {
      }
    });
  } catch (const std::system_error&) {
    // No second thread to be had (a limit on processes): the second half
    // follows the first on this one, into the same two files, so the
    // bytes are those of a run that had the thread.
  }
  const bool alone = !worker.joinable();
  struct Stopper {
    std::atomic<bool>& stop;
    ~Stopper() { stop = true; }
  } stopper{work.stop};  // destroyed before the worker is joined
  while (first.position() < seam) {
    renderInto(first, std::min(seam, first.position() + kBlock), *head, block);
    if (progress) progress(first.position() + work.rendered, total);
  }
  while (alone && work.step()) {
    if (progress) progress(first.position() + work.rendered, total);
  }
  while (!work.done) {
    if (progress) progress(first.position() + work.rendered, total);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (worker.joinable()) worker.join();
  if (work.failure) throw *work.failure;
  head->finish();
  tail->finish();

  const off_t kept = seam / kMp3FrameSamples;
  if (!wholeFrames(fd, kept) || !wholeFrames(other.get(), 0)) return Mp3Halves::kNotJoined;
  if (ftruncate(fd, kept * kMp3FrameBytes) != 0 ||
      !append(other.get(), fd, kept * kMp3FrameBytes)) {
    failWrite(fileName, errno);
  }
  if (progress) progress(total, total);
  return alone ? Mp3Halves::kJoinedOnOneThread : Mp3Halves::kJoinedOnTwoThreads;
}

}  // namespace kc
