// Other stations (QRM): call signs and short exchanges keyed by stations
// at their own tones inside the receiver's filter, but never close enough
// to the wanted tone to sit on it, each at its own speed and strength,
// calling and falling silent at random.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "util/random.h"

namespace kc {

struct StationsPlan {
  int count = 0;
  double centre = 600;     // Hz, the wanted tone
  double bandwidth = 500;  // Hz, the receiver filter's width
  double wpm = 20;         // the wanted signal's speed
  int sampleRate = 22050;
  uint64_t seed = 0;
  std::string (*callSign)(Rng& rng) = nullptr;  // the stations' call signs; required
  double toneSpread = 0;                        // Hz the wanted items stray either side of centre
};

// The nearest another station comes to the wanted tone, in Hz.
inline constexpr double kStationClearance = 50;
// A filter narrower than this has no room for a station beside the tone;
// each Hz the wanted items stray from it takes this many more.
inline constexpr double kStationsMinBandwidth = 150;
inline constexpr double kStationsBandwidthPerSpread = 3;

class Stations {
 public:
  // Requires bandwidth >= kStationsMinBandwidth + kStationsBandwidthPerSpread
  // * toneSpread when count > 0. Stations keep kStationClearance from every
  // tone the wanted items may take.
  explicit Stations(const StationsPlan& plan);
  ~Stations();
  Stations(const Stations&) = delete;
  Stations& operator=(const Stations&) = delete;

  // Each station's tone in Hz and its loudest sample against the wanted
  // signal's (at most 1), fixed for the session.
  std::vector<double> tones() const;
  std::vector<double> levels() const;

  // Adds the next samples of every station to the block, each at its
  // level times the wanted signal's peak.
  void add(std::span<float> block, double wantedPeak);

 private:
  struct Station;
  std::vector<std::unique_ptr<Station>> stations_;
  std::vector<float> scratch_;
  int sampleRate_;
  std::string (*callSign_)(Rng& rng);
};

// One transmission of a station: a call, an answer, a report or a sign-off
// around its own call sign and another one made up for it by makeCallSign.
std::string stationText(Rng& rng, const std::string& ownCall,
                        std::string (*makeCallSign)(Rng& rng));

}  // namespace kc
