/*
 * Turns a text's Morse schedule into audio samples. The constructor walks the schedule once, only
 * to fix the total length, and builds a raised-cosine edge table. render then pulls spans one at a
 * time from its own KeySchedule and shaper clone, writes the envelope into the caller's block, and
 * multiplies it by the tone. Every span time is offset by lead_, so sample 0 is the start of the
 * lead-in. silenceFrom places spans the same way but walks a fresh schedule, leaving the rendering
 * state untouched.
 */
#include "audio/keyer.h"

#include "audio/conditions.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

namespace kc {

Keyer::Keyer(std::string_view text, const Timing& timing, double frequency, int sampleRate,
             std::shared_ptr<const KeyShaper> shaper, double leadInSeconds)
    : text_(text),
      schedule_(text),
      timing_(timing),
      sampleRate_(sampleRate),
      cyclesPerSample_(frequency / sampleRate),
      spanCycles_(cyclesPerSample_),
      shaper_(std::move(shaper)),
      walk_(shaper_ ? shaper_->clone() : nullptr) {
  // At 48000 Hz with a 0.06 s dot, min(0.005, 0.03) gives 240 samples, so half_ is 120 and rise_
  // holds 241 values.
  edge_ = std::min(kEdgeSeconds, timing.dot / 2) * sampleRate;
  half_ = static_cast<int64_t>(std::ceil(edge_ / 2));
  // half_ is added because each rise starts half_ samples before key-on, so the first one begins
  // only after the full lead-in.
  lead_ = std::llround(leadInSeconds * sampleRate) + half_;
  tail_ = std::llround(kTailSeconds * sampleRate);
  // A separate walk finds the length first, so that progress can be shown
  // and the schedule is never held in memory.
  KeySchedule walk(text);
  ToneSpan span;
  if (shaper_) {
    const std::unique_ptr<KeyShaper> times = shaper_->clone();
    while (walk.next(span)) times->place(span);
    // The shaper's end is in seconds from the start of the text, so lead_ and tail_ are added
    // around it.
    total_ = lead_ + std::llround(times->end(walk.end()) * sampleRate) + tail_;
  } else {
    while (walk.next(span)) {
    }
    total_ = lead_ + walk.end().sample(timing, sampleRate) + tail_;
  }

  rise_.resize(static_cast<size_t>(2 * half_ + 1));
  for (int64_t d = -half_; d <= half_; ++d) {
    // At d = 0, x is 0.5 and the level is 0.5, so key-on sits at half the peak. With edge_ at zero
    // the table is a single step to full level.
    const double x =
        edge_ > 0 ? std::clamp((static_cast<double>(d) + edge_ / 2) / edge_, 0.0, 1.0) : 1.0;
    rise_[static_cast<size_t>(d + half_)] =
        static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * x));
  }
}

// Shaper times are seconds and are rounded to samples; without a shaper the clock converts itself.
std::pair<int64_t, int64_t> Keyer::place(const ToneSpan& span, KeyShaper* walk) const {
  if (walk == nullptr) {
    return {lead_ + span.start.sample(timing_, sampleRate_),
            lead_ + span.end.sample(timing_, sampleRate_)};
  }
  const auto [on, off] = walk->place(span);
  return {lead_ + std::llround(on * sampleRate_), lead_ + std::llround(off * sampleRate_)};
}

bool Keyer::nextSpan() {
  ToneSpan span;
  haveSpan_ = schedule_.next(span);
  if (haveSpan_) {
    std::tie(on_, off_) = place(span, walk_.get());
    const double tone = walk_ ? walk_->tone() : 0;
    // A tone of 0 from the shaper keeps the keyer's own frequency.
    spanCycles_ = tone > 0 ? tone / sampleRate_ : cyclesPerSample_;
  }
  return haveSpan_;
}

std::optional<Keyer::Silence> Keyer::silenceFrom(
    int64_t sample, const std::function<bool(const Silence&)>& fits) const {
  // The envelope of a tone is zero outside [on - half, off + half].
  KeySchedule walk(text_);
  const std::unique_ptr<KeyShaper> times = shaper_ ? shaper_->clone() : nullptr;
  ToneSpan span;
  int64_t quietFrom = 0;
  while (walk.next(span)) {
    const auto [on, off] = place(span, times.get());
    // quietFrom is the first sample after the previous tone's fall has ended, starting from 0
    // before the first tone.
    const int64_t first = std::max(quietFrom, sample);
    if (first < on - half_ && fits(Silence{first, on - half_})) return Silence{first, on - half_};
    quietFrom = off + half_ + 1;
  }
  return std::nullopt;
}

void Keyer::seek(int64_t sample) {
  if (next_ == 0 && !haveSpan_) nextSpan();
  while (haveSpan_ && sample > off_ + half_) nextSpan();
  next_ = std::min(sample, total_);
}

size_t Keyer::render(std::span<float> block) {
  if (next_ == 0 && !haveSpan_) nextSpan();
  const int64_t count = std::min<int64_t>(static_cast<int64_t>(block.size()), total_ - next_);
  if (count <= 0) return 0;
  const int64_t first = next_;
  const int64_t stop = first + count;
  float* const out = block.data();
  auto at = [&](int64_t n) { return out + (n - first); };

  // The envelope first, in runs: silence, full level, and the edges, where
  // a rise and a fall may meet in a very short element.
  toneRuns_.assign(1, {first, spanCycles_});
  for (int64_t n = first; n < stop;) {
    // A span is left only once its fall is over, so the edge loop below never indexes past rise_.
    while (haveSpan_ && n > off_ + half_) {
      nextSpan();
      // A new tone starts where the last one's envelope has died away.
      if (spanCycles_ != toneRuns_.back().second) toneRuns_.emplace_back(n, spanCycles_);
    }
    if (!haveSpan_) {
      std::fill(at(n), at(stop), 0.0f);
      break;
    }
    if (n < on_ - half_) {
      const int64_t end = std::min(stop, on_ - half_);
      std::fill(at(n), at(end), 0.0f);
      n = end;
    } else if (n > on_ + half_ && n < off_ - half_) {
      const int64_t end = std::min(stop, off_ - half_);
      std::fill(at(n), at(end), 1.0f);
      n = end;
    } else {
      // Here n lies within on_ - half_ .. off_ + half_, so both indexes stay inside rise_. In an
      // element shorter than an edge, the rise and the fall overlap and their product keeps the
      // peak below 1.
      const int64_t up = n - on_, down = n - off_;
      float envelope = up > half_ ? 1.0f : rise_[static_cast<size_t>(up + half_)];
      if (down >= -half_) envelope *= 1.0f - rise_[static_cast<size_t>(down + half_)];
      *at(n++) = envelope;
    }
  }

  // Then the tone, run by run.
  for (size_t r = 0; r < toneRuns_.size(); ++r) {
    const int64_t from = toneRuns_[r].first;
    // The last run extends to the end of this block.
    const int64_t to = r + 1 < toneRuns_.size() ? toneRuns_[r + 1].first : stop;
    applyTone(at(from), to - from, from, toneRuns_[r].second);
  }
  next_ = stop;
  return static_cast<size_t>(count);
}

void Keyer::applyTone(float* samples, int64_t count, int64_t first, double cyclesPerSample) {
  // Four phasors, each a quarter of the way ahead, turn four steps at a
  // time (independent chains the compiler can run side by side). They
  // restart from the exact phase at every run, so rounding cannot build up
  // over a file.
  constexpr int kLanes = 4;
  const double step = 2 * std::numbers::pi * cyclesPerSample;
  // Only the fractional cycle count matters, which keeps the argument of cos and sin small however
  // far into the file first is.
  const double turn =
      2 * std::numbers::pi * std::fmod(cyclesPerSample * static_cast<double>(first), 1.0);
  double re[kLanes], im[kLanes];
  for (int k = 0; k < kLanes; ++k) {
    re[k] = std::cos(turn + k * step);
    im[k] = std::sin(turn + k * step);
  }
  const double stepRe = std::cos(kLanes * step), stepIm = std::sin(kLanes * step);
  int64_t i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    for (int k = 0; k < kLanes; ++k) {
      samples[i + k] = static_cast<float>(kTonePeak * samples[i + k] * im[k]);
      const double nextRe = re[k] * stepRe - im[k] * stepIm;
      im[k] = im[k] * stepRe + re[k] * stepIm;
      re[k] = nextRe;
    }
  }
  // Lane k already holds the phase of sample i + k, so the leftover samples take the lanes in
  // order.
  for (int k = 0; i < count; ++i, ++k) {
    samples[i] = static_cast<float>(kTonePeak * samples[i] * im[k]);
  }
}

void renderInto(Keyer& keyer, int64_t end, AudioSink& sink, std::span<float> buffer) {
  while (keyer.position() < end) {
    const auto room = static_cast<size_t>(
        std::min<int64_t>(static_cast<int64_t>(buffer.size()), end - keyer.position()));
    const size_t count = keyer.render(buffer.first(room));
    // Stops once the keyer has nothing left, even if end lies beyond totalSamples.
    if (count == 0) break;
    sink.write(buffer.first(count));
  }
}

void keyInto(std::string_view keyed, const AudioSettings& settings, AudioSink& sink,
             const AudioProgress& progress) {
  const Timing timing = morseTiming(settings.wpm, settings.effectiveWpm);
  Keyer keyer(keyed, timing, settings.frequency, sink.sampleRate(),
              conditionsShaper(settings.conditions, timing, settings.frequency, settings.seed));
  std::optional<ConditionsSink> onAir;
  if (settings.conditions.onAir()) {
    onAir.emplace(sink, settings.conditions, settings.frequency, settings.wpm, settings.seed);
  }
  // With conditions on air, blocks pass through the conditions sink, which wraps the caller's
  // sink.
  AudioSink& out = onAir ? static_cast<AudioSink&>(*onAir) : sink;
  std::vector<float> block(kBlockSamples);
  while (keyer.position() < keyer.totalSamples()) {
    const int64_t end =
        std::min(keyer.totalSamples(), keyer.position() + static_cast<int64_t>(kBlockSamples));
    renderInto(keyer, end, out, block);
    if (progress) progress(keyer.position(), keyer.totalSamples());
  }
  out.finish();
}

}  // namespace kc
