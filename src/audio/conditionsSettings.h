// The band conditions a learner asks for, as numbers: what the keyer's
// callers carry along with the speed and the tone.
#pragma once

#include <optional>
#include <string>

#include "util/random.h"

namespace kc {

// Makes one call sign for a station heard beside the practice signal. The
// call-sign generator belongs to the practice modes above the audio, so
// whoever sets up the conditions hands it down.
using CallSignMaker = std::string (*)(Rng& rng);

struct Conditions {
  std::optional<double> snrDb;       // signal to noise in the bandwidth; none: no noise
  double bandwidth = 500;            // Hz, the receiver's filter around the tone
  double fadeDepthDb = 0;            // QSB from peak to trough; 0: none
  double fadeRateHz = 0.3;           // troughs a second, on average
  int stations = 0;                  // other stations (QRM)
  CallSignMaker callSign = nullptr;  // required when stations > 0
  double crashesPerMinute = 0;       // static crashes (QRN)
  double fistPercent = 0;            // spread of element and gap lengths
  double wpmSpreadPercent = 0;       // each item's speed within +- this %
  double toneSpreadHz = 0;           // each item's tone within +- this of the set tone

  // True when the sink has anything to add to the keyed signal.
  bool onAir() const;
  // True when the keying itself is shaped.
  bool shapesKeying() const;
};

}  // namespace kc
