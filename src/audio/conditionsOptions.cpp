/*
 * Turns a run's option values into band conditions, refusing the first bad one with a message that
 * says what to change. Whole-number options are checked against a table of ranges, the two decimal
 * options are parsed and bounded, and then the band and any tone spread are checked against the
 * tone. The band checks apply only when noise, static or other stations are heard.
 */
#include "audio/conditionsOptions.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "audio/conditionsStations.h"
#include "core/exitCodes.h"
#include "core/refusal.h"

namespace kc {
namespace {

// One whole-number option: a pointer to its Settings member, its inclusive bounds, and the message
// thrown when it falls outside them.
struct WholeRange {
  int64_t Settings::*field;
  int64_t least, most;
  const char* message;
};

// conditionsOf walks this table in order, so when several values are out of range, the first one
// listed here gives the message.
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
    {&Settings::toneSpread, 0, 100,
     "\nError: toneSpread must be from 0 to 100 Hz (default 0, one tone).\n"},
};

// A decimal number such as -3, 12 or 0.25, the whole text; false otherwise.
bool readNumber(const std::string& text, double& value) {
  const char* end = text.data() + text.size();
  // from_chars takes no leading spaces or '+', so " 3" and "+3" are refused. The stop check
  // refuses trailing text such as "12dB".
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return !text.empty() && error == std::errc() && stop == end;
}

// The band must fit between the lowest tone heard and half the lowest
// sample rate written (MP3's 8000 Hz), with room for the filter's skirts.
constexpr double kLowestHz = 50;
constexpr double kHighestHz = 3800;
// The tones an item may take, as -tone allows them.
constexpr int64_t kLowestTone = 100;
constexpr int64_t kHighestTone = 3000;

// A spread of tones must keep every item audible and, on a band, inside
// the flat part of the receiver's filter, which stays on -tone.
void checkToneSpread(const Settings& s, bool banded) {
  const int64_t spread = s.toneSpread;
  if (spread == 0) return;
  // For example, tone 600 with spread 100 keeps items within 500..700 Hz and passes, while tone
  // 150 with spread 100 reaches 50 Hz and is refused.
  if (s.tone - spread < kLowestTone || s.tone + spread > kHighestTone) {
    throw Refusal{kExitFailure, "\nError: with -toneSpread=" + std::to_string(spread) +
                                    " the tones around -tone=" + std::to_string(s.tone) +
                                    " Hz must lie between 100 and 3000 Hz: lower the spread or "
                                    "move the tone.\n"};
  }
  // With bandwidth 500, the spread may be at most 125 Hz. Items then stay within the inner half of
  // the band, tone +- 125 against the band's +- 250.
  if (banded && 4 * spread > s.bandwidth) {
    throw Refusal{kExitFailure,
                  "\nError: -toneSpread=" + std::to_string(spread) +
                      " Hz carries items out of the -bandwidth=" + std::to_string(s.bandwidth) +
                      " Hz filter: the spread may be at most a quarter of the "
                      "bandwidth.\n"};
  }
}

}  // namespace

Conditions conditionsOf(const Settings& s) {
  for (const WholeRange& range : kRangeTable) {
    // Reads whichever Settings member this row points to.
    const int64_t value = s.*range.field;
    if (value < range.least || value > range.most) throw Refusal{kExitFailure, range.message};
  }
  Conditions c;
  // An empty snr leaves snrDb unset, which means no noise; it is not treated as 0 dB.
  if (!s.snr.empty()) {
    double snr = 0;
    if (!readNumber(s.snr, snr) || snr < -10 || snr > 40) {
      throw Refusal{kExitFailure,
                    "\nError: snr, the signal-to-noise ratio, must be a number from -10 to 40 dB "
                    "(none, the default, adds no noise).\n"};
    }
    c.snrDb = snr;
  }
  // qsbRate is parsed even when qsb is 0, so an unreadable rate is refused whether or not fading
  // is on.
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
  c.toneSpreadHz = static_cast<double>(s.toneSpread);

  // snrDb tests true whenever it is set, even at 0 dB, so any given snr makes the band count.
  const bool banded = c.snrDb || c.stations > 0 || c.crashesPerMinute > 0;
  const double tone = static_cast<double>(s.tone);
  // For example, tone 600 with bandwidth 500 spans 350..850 Hz and passes; tone 100 with the same
  // bandwidth reaches down to -150 Hz and is refused.
  if (banded && (tone - c.bandwidth / 2 < kLowestHz || tone + c.bandwidth / 2 > kHighestHz)) {
    throw Refusal{kExitFailure, "\nError: the band of -bandwidth=" + std::to_string(s.bandwidth) +
                                    " Hz around -tone=" + std::to_string(s.tone) +
                                    " Hz must lie between 50 and 3800 Hz: narrow the band or "
                                    "move the tone.\n"};
  }
  checkToneSpread(s, banded);
  // A spread of 0 needs 150 Hz of bandwidth; a spread of 20 Hz needs 150 + 3 * 20 = 210 Hz.
  const double stationsBand = kStationsMinBandwidth + kStationsBandwidthPerSpread * c.toneSpreadHz;
  if (c.stations > 0 && c.bandwidth < stationsBand) {
    throw Refusal{kExitFailure, "\nError: qrm needs a bandwidth of at least " +
                                    std::to_string(std::llround(stationsBand)) +
                                    " Hz, to place other stations beside the tone" +
                                    (c.toneSpreadHz > 0 ? "s of the spread" : "") + ".\n"};
  }
  return c;
}

}  // namespace kc
