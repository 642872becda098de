#include "session/playLive.h"

#include "session/itemClock.h"
#include "session/player.h"
#include "util/utf8.h"

namespace kc {

namespace {

// The printed text in pieces, one per item: the blanks before the item and
// the item itself; the blanks after the last item are a piece of their own.
std::vector<std::string> shownPieces(std::string_view text) {
  std::vector<std::string> pieces(1);
  bool inItem = false;
  for (size_t i = 0; i < text.size();) {
    const size_t at = i;
    const bool blank = isSpace(decodeUtf8At(text, i));
    if (blank && inItem) pieces.emplace_back();
    pieces.back().append(text.substr(at, i - at));
    inItem = !blank;
  }
  return pieces;
}

// How often the sound's progress is looked at: often enough that an item
// shows within a blink of its end, rarely enough to cost nothing.
constexpr std::chrono::milliseconds kLook{25};

}  // namespace

int playLive(const PlayJob& job, LiveSink& sink, std::ostream& out, const PlayHooks& hooks) {
  const std::vector<std::string> items = splitItems(job.keyed);
  const std::vector<KeyClock> ends = itemEnds(items);
  std::vector<std::string> pieces = shownPieces(job.shown);
  if (pieces.size() == items.size()) pieces.emplace_back();
  // A tutor's spelling may split or join items; the text is then shown
  // whole before it sounds rather than out of step with it.
  if (!job.shown.empty() && pieces.size() != items.size() + 1) {
    out << job.shown << "\n";
    out.flush();
    pieces.clear();
  }
  const bool stepwise = !pieces.empty() && !job.shown.empty();
  Player player(sink);
  if (job.conditions.onAir() || job.conditions.shapesKeying())
    player.setConditions(job.conditions, job.seed);
  player.start(joinItems(items), job.timing, job.tone);
  size_t shown = 0;
  for (;;) {
    if (const int signal = hooks.ending(); signal != 0) {
      player.stop();
      if (stepwise) out << "\n";
      out.flush();
      return signal;
    }
    player.pump();
    if (stepwise) {
      bool wrote = false;
      while (shown < items.size() && sink.heard() >= player.sampleAt(ends[shown])) {
        out << pieces[shown++];
        wrote = true;
      }
      if (wrote) out.flush();
    }
    if (!player.sounding()) break;
    hooks.wait(kLook);
  }
  if (stepwise) {
    while (shown < items.size()) out << pieces[shown++];
    out << pieces.back() << "\n";
    out.flush();
  }
  return 0;
}

}  // namespace kc
