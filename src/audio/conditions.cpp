/*
 * Adds band conditions to keyed audio and picks the shaper that alters the keying itself. Every
 * random part draws from its own stream of the one seed through streamSeed, so adding or dropping
 * one part leaves the others' samples unchanged. The ConditionsSink constructor first plans each
 * part for a wanted signal of peak 1. It then makes the wanted signal quieter so that the parts'
 * peaks add up to kTonePeak. Each write scales, fades and adds to a block in a fixed order before
 * handing it to the target.
 */
#include "audio/conditions.h"

#include <cmath>
#include <numeric>

#include "audio/conditionsFading.h"
#include "audio/conditionsFist.h"
#include "audio/conditionsNoise.h"
#include "audio/conditionsStations.h"

namespace kc {

bool Conditions::onAir() const {
  // A set snrDb counts as on air even when the ratio is high.
  return snrDb.has_value() || fadeDepthDb > 0 || stations > 0 || crashesPerMinute > 0;
}

bool Conditions::shapesKeying() const {
  return fistPercent > 0 || wpmSpreadPercent > 0 || toneSpreadHz > 0;
}

std::shared_ptr<const KeyShaper> conditionsShaper(const Conditions& conditions,
                                                  const Timing& timing, double tone,
                                                  uint64_t seed) {
  // A null shaper leaves the keyer's times exact.
  if (!conditions.shapesKeying()) return nullptr;
  return std::make_shared<Fist>(FistPlan{.percent = conditions.fistPercent,
                                         .wpmSpreadPercent = conditions.wpmSpreadPercent,
                                         .timing = timing,
                                         .seed = streamSeed(seed, ConditionStream::kFist),
                                         .toneSpreadHz = conditions.toneSpreadHz,
                                         .tone = tone,
                                         .toneSeed = streamSeed(seed, ConditionStream::kSpread)});
}

ConditionsSink::ConditionsSink(AudioSink& target, const Conditions& conditions, double tone,
                               double wpm, uint64_t seed)
    : target_(target) {
  const int rate = target.sampleRate();
  if (conditions.fadeDepthDb > 0) {
    fading_ = std::make_unique<Fading>(conditions.fadeDepthDb, conditions.fadeRateHz, rate,
                                       streamSeed(seed, ConditionStream::kFading));
  }
  double stationsPeak = 0;
  if (conditions.stations > 0) {
    stations_ = std::make_unique<Stations>(
        StationsPlan{.count = conditions.stations,
                     .centre = tone,
                     .bandwidth = conditions.bandwidth,
                     .wpm = wpm,
                     .sampleRate = rate,
                     .seed = streamSeed(seed, ConditionStream::kStations),
                     .callSign = conditions.callSign,
                     .toneSpread = conditions.toneSpreadHz});
    const std::vector<double> levels = stations_->levels();
    // The station levels are summed, as if every station peaked at the same moment.
    stationsPeak = std::accumulate(levels.begin(), levels.end(), 0.0);
  }
  // Planned for a wanted signal of peak 1 first; everything scales with it.
  BandNoisePlan noise{.centre = tone,
                      .bandwidth = conditions.bandwidth,
                      .sampleRate = rate,
                      .noiseRms = 0,
                      .crashRms = 0,
                      .crashesPerMinute = conditions.crashesPerMinute,
                      .seed = streamSeed(seed, ConditionStream::kNoise)};
  // A tone of peak 1 has power 1/2; the noise's power in the band is that
  // over the ratio.
  if (conditions.snrDb) noise.noiseRms = std::sqrt(0.5 / std::pow(10.0, *conditions.snrDb / 10));
  // With kCrashTopDb at 3, the crash rms is sqrt(0.5 × 10^0.3), about 1.0, twice the tone's power
  // of 1/2; an snrDb of 10 gives a noise rms of sqrt(0.05), about 0.22.
  if (conditions.crashesPerMinute > 0)
    noise.crashRms = std::sqrt(0.5 * std::pow(10.0, kCrashTopDb / 10));
  double noisePeak = 0;
  // This peak is measured on the plan for a wanted peak of 1, before any scaling.
  if (noise.noiseRms > 0 || noise.crashRms > 0) noisePeak = BandNoise(noise).peak();

  // For example, stationsPeak 0.5 and noisePeak 1.5 give kTonePeak / 3, so the signal, stations
  // and noise sum to at most kTonePeak.
  signalPeak_ = kTonePeak / (1 + stationsPeak + noisePeak);
  if (noisePeak > 0) {
    // The noise is built only after its rms is scaled, so its peak becomes noisePeak ×
    // signalPeak_; without noise or crashes, noise_ stays null.
    noise.noiseRms *= signalPeak_;
    noise.crashRms *= signalPeak_;
    noise_ = std::make_unique<BandNoise>(noise);
  }
  loudest_ = signalPeak_ * (1 + stationsPeak) + (noise_ ? noise_->peak() : 0);
}

ConditionsSink::~ConditionsSink() = default;

std::vector<double> ConditionsSink::stationTones() const {
  return stations_ ? stations_->tones() : std::vector<double>{};
}

void ConditionsSink::write(std::span<const float> block) {
  // buffer_ is kept between calls, so it stops reallocating once it has grown to the largest
  // block.
  buffer_.resize(block.size());
  // The keyer's block peaks at kTonePeak; this brings it down to signalPeak_.
  const auto scale = static_cast<float>(signalPeak_ / kTonePeak);
  for (size_t i = 0; i < block.size(); ++i) buffer_[i] = block[i] * scale;
  // Fading comes before the stations and noise are added, so only the wanted signal fades.
  if (fading_) fading_->apply(buffer_);
  if (stations_) stations_->add(buffer_, signalPeak_);
  if (noise_) noise_->add(buffer_);
  target_.write(buffer_);
}

}  // namespace kc
