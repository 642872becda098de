#include "output/practiceLength.h"

#include <cstdio>
#include <ostream>
#include <string_view>

#include "audio/timing.h"
#include "output/output.h"
#include "util/utf8.h"

namespace kc {

namespace {

Timing audioTiming(const Settings& s) {
  return morseTiming(static_cast<double>(s.wpm),
                     static_cast<double>(s.farnsworth > 0 ? s.farnsworth : s.wpm));
}

// Items (runs of non-blank characters) in the text.
size_t countItems(std::string_view text) {
  size_t items = 0;
  bool inItem = false;
  for (size_t i = 0; i < text.size();) {
    const bool blank = isSpace(decodeUtf8At(text, i));
    if (!blank && !inItem) ++items;
    inItem = !blank;
  }
  return items;
}

}  // namespace

// The text is measured as the audio keys it, rendered as the screen shows
// it; that keeps every item and every gap.
std::string cutToMinutes(const std::string& text, const Settings& s, std::ostream& notes) {
  const std::string keyed = renderShown(s, text);
  const double seconds = static_cast<double>(s.minutes) * 60;
  const size_t cut = cutAtSeconds(keyed, audioTiming(s), seconds);
  if (cut == keyed.size()) {
    const double lasts = keyedSeconds(keyed, audioTiming(s));
    if (lasts < seconds) {
      char minutes[32];
      std::snprintf(minutes, sizeof minutes, "%.1f", lasts / 60);
      notes << "Note: the text lasts only " << minutes
            << " minutes; raise -num for a longer session.\n";
    }
    return text;
  }
  size_t keep = countItems(std::string_view(keyed).substr(0, cut));
  bool inItem = false;
  for (size_t i = 0; i < text.size();) {
    const size_t at = i;
    const bool blank = isSpace(decodeUtf8At(text, i));
    if (blank && inItem && keep == 0) return text.substr(0, at);
    if (!blank && !inItem) --keep;
    inItem = !blank;
  }
  return text;
}

}  // namespace kc
