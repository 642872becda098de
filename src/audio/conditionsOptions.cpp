#include "audio/conditionsOptions.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "audio/conditionsStations.h"
#include "core/exitCodes.h"
#include "core/refusal.h"

namespace kc {
namespace {

struct WholeRange {
  int64_t Settings::*field;
  int64_t least, most;
  const char* message;
};

constexpr WholeRange kRangeTable[] = {
    {&Settings::bandwidth, 100, 3000,
     "\nError: bandwidth, the receiver's filter around the tone, must be from 100 to 3000 Hz "
     "(default 500).\n"},
    {&Settings::qsb, 0, 40,
     "\nError: qsb, the fading depth, must be from 0 to 40 dB (default 0, no fading).\n"},
    {&Settings::qrm, 0, 10,
     "\nError: qrm must be from 0 to 10 other stations (default 0, none).\n"},
    {&Settings::qrn, 0, 600,
     "\nError: qrn must be from 0 to 600 static crashes a minute (default 0, none).\n"},
    {&Settings::fist, 0, 25,
     "\nError: fist must be from 0 to 25 percent (default 0, exact keying).\n"},
    {&Settings::wpmSpread, 0, 30,
     "\nError: wpmSpread must be from 0 to 30 percent of wpm (default 0, one speed).\n"},
};

// A decimal number such as -3, 12 or 0.25, the whole text; false otherwise.
bool readNumber(const std::string& text, double& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return !text.empty() && error == std::errc() && stop == end;
}

// The band must fit between the lowest tone heard and half the lowest
// sample rate written (MP3's 8000 Hz), with room for the filter's skirts.
constexpr double kLowestHz = 50;
constexpr double kHighestHz = 3800;

}  // namespace

Conditions conditionsOf(const Settings& s) {
  for (const WholeRange& range : kRangeTable) {
    const int64_t value = s.*range.field;
    if (value < range.least || value > range.most) throw Refusal{kExitFailure, range.message};
  }
  Conditions c;
  if (!s.snr.empty()) {
    double snr = 0;
    if (!readNumber(s.snr, snr) || snr < -10 || snr > 40) {
      throw Refusal{kExitFailure,
                    "\nError: snr, the signal-to-noise ratio, must be a number from -10 to 40 dB "
                    "(none, the default, adds no noise).\n"};
    }
    c.snrDb = snr;
  }
  double rate = 0;
  if (!readNumber(s.qsbRate, rate) || rate < 0.05 || rate > 2) {
    throw Refusal{kExitFailure,
                  "\nError: qsbRate must be a number from 0.05 to 2 fades a second (default "
                  "0.3).\n"};
  }
  c.bandwidth = static_cast<double>(s.bandwidth);
  c.fadeDepthDb = static_cast<double>(s.qsb);
  c.fadeRateHz = rate;
  c.stations = static_cast<int>(s.qrm);
  c.crashesPerMinute = static_cast<double>(s.qrn);
  c.fistPercent = static_cast<double>(s.fist);
  c.wpmSpreadPercent = static_cast<double>(s.wpmSpread);

  const bool banded = c.snrDb || c.stations > 0 || c.crashesPerMinute > 0;
  const double tone = static_cast<double>(s.tone);
  if (banded && (tone - c.bandwidth / 2 < kLowestHz || tone + c.bandwidth / 2 > kHighestHz)) {
    throw Refusal{kExitFailure, "\nError: the band of -bandwidth=" + std::to_string(s.bandwidth) +
                                    " Hz around -tone=" + std::to_string(s.tone) +
                                    " Hz must lie between 50 and 3800 Hz: narrow the band or "
                                    "move the tone.\n"};
  }
  if (c.stations > 0 && c.bandwidth < kStationsMinBandwidth) {
    throw Refusal{kExitFailure,
                  "\nError: qrm needs a bandwidth of at least 150 Hz, to place other stations "
                  "beside the tone.\n"};
  }
  return c;
}

}  // namespace kc
