#include "audio/conditionsStations.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "audio/conditionsRandom.h"
#include "audio/keyer.h"
#include "audio/timing.h"

namespace kc {
namespace {

// Stations are 20 dB weaker than the wanted one up to as strong; they send
// at 0.7 to 1.3 times its speed, within the speeds the keyer takes; they
// wait 1 to 8 seconds before each transmission, and up to 3 before the
// first, so that a short session hears them too.
constexpr double kLevelDb[2] = {-20, 0};
constexpr double kSpeedRatio[2] = {0.7, 1.3};
constexpr double kSpeedLimits[2] = {5, 60};
constexpr double kWaitSeconds[2] = {1, 8};
constexpr double kFirstWaitSeconds = 3;
// Tones keep this much inside the filter's edges, where it still passes
// them at nearly full strength.
constexpr double kEdgeShare = 0.9;

// Exchanges as heard on the bands; "@" is the station's own call sign and
// "#" the one it works.
constexpr const char* kExchangeTable[] = {
    "CQ CQ DE @ @ K",
    "CQ TEST @ @",
    "# DE @ @ K",
    "# DE @ 5NN 5NN BK",
    "R R # DE @ 599 TU",
    "TU # 73 DE @ SK",
    "# # DE @ KN",
    "QRZ? DE @",
    "@ TEST",
    "# DE @ GM UR RST 579 BK",
    "R TNX FER CALL # DE @",
    "# 5NN 001 DE @",
};

}  // namespace

struct Stations::Station {
  double tone = 0, wpm = 0, level = 0;
  std::string call;
  Rng rng;
  std::string text;
  std::optional<Keyer> keyer;
  FastRandom waits;
  int64_t wait = 0;  // silent samples before the next transmission
  explicit Station(uint64_t seed) : rng(seed), waits(mixSeed(seed)) {}
};

std::string stationText(Rng& rng, const std::string& ownCall,
                        std::string (*makeCallSign)(Rng& rng)) {
  constexpr auto kCount = static_cast<int64_t>(std::size(kExchangeTable));
  const std::string pattern = kExchangeTable[rng.rand(kCount)];
  const std::string other = makeCallSign(rng);
  std::string text;
  for (const char c : pattern) {
    if (c == '@') {
      text += ownCall;
    } else if (c == '#') {
      text += other;
    } else {
      text.push_back(c);
    }
  }
  return text;
}

Stations::Stations(const StationsPlan& plan)
    : sampleRate_(plan.sampleRate), callSign_(plan.callSign) {
  FastRandom draw(plan.seed);
  const double clearance = kStationClearance + plan.toneSpread;
  const double reach = plan.bandwidth / 2 * kEdgeShare - clearance;
  for (int i = 0; i < plan.count; ++i) {
    auto station = std::make_unique<Station>(draw.next());
    // Above or below the tone by the clearance and a share of the rest of
    // the half band.
    const double offset = clearance + draw.uniform() * reach;
    station->tone = plan.centre + (draw.uniform() < 0.5 ? -offset : offset);
    station->wpm = std::clamp(plan.wpm * draw.between(kSpeedRatio[0], kSpeedRatio[1]),
                              kSpeedLimits[0], kSpeedLimits[1]);
    station->level = std::pow(10.0, draw.between(kLevelDb[0], kLevelDb[1]) / 20);
    station->call = plan.callSign(station->rng);
    station->wait = std::llround(draw.between(0, kFirstWaitSeconds) * plan.sampleRate);
    stations_.push_back(std::move(station));
  }
}

Stations::~Stations() = default;

std::vector<double> Stations::tones() const {
  std::vector<double> list;
  for (const auto& s : stations_) list.push_back(s->tone);
  return list;
}

std::vector<double> Stations::levels() const {
  std::vector<double> list;
  for (const auto& s : stations_) list.push_back(s->level);
  return list;
}

void Stations::add(std::span<float> block, double wantedPeak) {
  if (scratch_.size() < block.size()) scratch_.resize(block.size());
  for (const auto& s : stations_) {
    const auto scale = static_cast<float>(s->level * wantedPeak / kTonePeak);
    for (size_t at = 0; at < block.size();) {
      if (s->wait > 0) {
        const auto skip = static_cast<size_t>(
            std::min<int64_t>(s->wait, static_cast<int64_t>(block.size() - at)));
        s->wait -= static_cast<int64_t>(skip);
        at += skip;
        continue;
      }
      if (!s->keyer) {
        s->text = stationText(s->rng, s->call, callSign_);
        s->keyer.emplace(s->text, morseTiming(s->wpm, s->wpm), s->tone, sampleRate_);
      }
      const size_t made = s->keyer->render(std::span(scratch_).subspan(0, block.size() - at));
      for (size_t i = 0; i < made; ++i) block[at + i] += scale * scratch_[i];
      at += made;
      if (s->keyer->position() >= s->keyer->totalSamples()) {
        s->keyer.reset();
        s->wait = std::llround(s->waits.between(kWaitSeconds[0], kWaitSeconds[1]) * sampleRate_);
      }
    }
  }
}

}  // namespace kc
