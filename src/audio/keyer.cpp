#include "audio/keyer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kc {

Keyer::Keyer(std::string_view text, const Timing& timing, double frequency, int sampleRate)
    : schedule_(text),
      timing_(timing),
      sampleRate_(sampleRate),
      cyclesPerSample_(frequency / sampleRate) {
  edge_ = std::min(kEdgeSeconds, timing.dot / 2) * sampleRate;
  half_ = static_cast<int64_t>(std::ceil(edge_ / 2));
  lead_ = half_;
  tail_ = std::llround(kTailSeconds * sampleRate);
  // A separate walk finds the length first, so that progress can be shown
  // and the schedule is never held in memory.
  KeySchedule walk(text);
  ToneSpan span;
  while (walk.next(span)) {
  }
  total_ = lead_ + walk.end().sample(timing, sampleRate) + tail_;

  rise_.resize(static_cast<size_t>(2 * half_ + 1));
  for (int64_t d = -half_; d <= half_; ++d) {
    const double x =
        edge_ > 0 ? std::clamp((static_cast<double>(d) + edge_ / 2) / edge_, 0.0, 1.0) : 1.0;
    rise_[static_cast<size_t>(d + half_)] =
        static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * x));
  }
}

bool Keyer::nextSpan() {
  ToneSpan span;
  haveSpan_ = schedule_.next(span);
  if (haveSpan_) {
    on_ = lead_ + span.start.sample(timing_, sampleRate_);
    off_ = lead_ + span.end.sample(timing_, sampleRate_);
  }
  return haveSpan_;
}

size_t Keyer::render(std::span<float> block) {
  if (next_ == 0 && !haveSpan_) nextSpan();
  const int64_t count = std::min<int64_t>(static_cast<int64_t>(block.size()), total_ - next_);
  if (count <= 0) return 0;
  const int64_t first = next_;
  const int64_t stop = first + count;

  // The oscillator turns a phasor one step per sample; it restarts from the
  // exact phase at every block, so rounding cannot build up over a file.
  const double step = 2 * std::numbers::pi * cyclesPerSample_;
  const double turn = 2 * std::numbers::pi * std::fmod(cyclesPerSample_ * static_cast<double>(first), 1.0);
  double re = std::cos(turn), im = std::sin(turn);
  const double stepRe = std::cos(step), stepIm = std::sin(step);

  float* out = block.data();
  for (int64_t n = first; n < stop; ++n) {
    while (haveSpan_ && n > off_ + half_) nextSpan();
    float envelope = 0;
    if (haveSpan_ && n >= on_ - half_) {
      const int64_t up = n - on_, down = n - off_;
      envelope = up > half_ ? 1.0f : rise_[static_cast<size_t>(up + half_)];
      if (down >= -half_) envelope *= 1.0f - rise_[static_cast<size_t>(down + half_)];
    }
    *out++ = static_cast<float>(kTonePeak * envelope * im);
    const double nextRe = re * stepRe - im * stepIm;
    im = im * stepRe + re * stepIm;
    re = nextRe;
  }
  next_ = stop;
  return static_cast<size_t>(count);
}

}  // namespace kc
