// Band conditions: what the air and the sender do to a signal before a
// learner hears it. Noise, fading, other stations and static are added by
// a sink that stands between the keyer and any other sink (a sound file,
// the sound device), so files and live practice sound alike; a human fist
// and a spread of speeds shape the keying itself. Every random choice
// follows from the run's seed: the same seed and conditions give the same
// samples, and the practice text never depends on them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "audio/conditionsSettings.h"
#include "audio/keyer.h"
#include "audio/sink.h"

namespace kc {

// The loudest crash against the wanted signal's power, in dB.
inline constexpr double kCrashTopDb = 3;

// The shaper for the keyer of a text at the timing and tone, or null when
// the keying stays exact at the one tone.
std::shared_ptr<const KeyShaper> conditionsShaper(const Conditions& conditions,
                                                  const Timing& timing, double tone, uint64_t seed);

class BandNoise;
class Fading;
class Stations;

// Adds the conditions to the keyed signal (peaks at kTonePeak) and hands
// the result on. Levels are planned so that the sum can never pass
// kTonePeak: the wanted signal is made quieter by exactly what the noise,
// static and stations may add at their loudest.
class ConditionsSink final : public AudioSink {
 public:
  // Requires 0 < bandwidth / 2 < tone and tone + bandwidth / 2 below half
  // the target's rate, and a bandwidth of at least kStationsMinBandwidth
  // with stations.
  ConditionsSink(AudioSink& target, const Conditions& conditions, double tone, double wpm,
                 uint64_t seed);
  ~ConditionsSink() override;
  ConditionsSink(const ConditionsSink&) = delete;
  ConditionsSink& operator=(const ConditionsSink&) = delete;

  int sampleRate() const override { return target_.sampleRate(); }
  void write(std::span<const float> block) override;
  void finish() override { target_.finish(); }

  // The wanted signal's peak as planned (kTonePeak without conditions).
  double signalPeak() const { return signalPeak_; }
  // The largest a sample can be: the sum of every part's peak.
  double loudest() const { return loudest_; }
  // The other stations' tones in Hz.
  std::vector<double> stationTones() const;

 private:
  AudioSink& target_;
  double signalPeak_ = kTonePeak;
  double loudest_ = kTonePeak;
  std::unique_ptr<BandNoise> noise_;
  std::unique_ptr<Fading> fading_;
  std::unique_ptr<Stations> stations_;
  std::vector<float> buffer_;
};

}  // namespace kc
