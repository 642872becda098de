// Playing a text live on the fake clock: each item appears as its last
// element is heard, never before; a pipe gets nothing from here (the text
// was printed whole); a signal silences the sound at once.
#include "session/playLive.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>

#include "audio/keyer.h"
#include "session/itemClock.h"
#include "support/fakeLive.h"

namespace kc {
namespace {

using std::chrono::milliseconds;
using testing::ClockedSink;
using testing::FakeClock;

// All three tests share this timing. The expected item ends below are computed from it too.
const Timing kTiming = morseTiming(25, 25);

// One snapshot per wait: how many samples had been heard, and what had been printed by then.
struct Seen {
  int64_t heard;
  std::string shown;
};

TEST(PlayLive, ShowsEachItemAsItsLastElementIsHeard) {
  FakeClock clock;
  ClockedSink sink(clock);
  std::ostringstream out;
  std::vector<Seen> seen;
  // The snapshot is taken before the clock moves, so it shows the state at the moment playLive
  // chose to wait.
  const PlayHooks hooks{.wait =
                            [&](milliseconds t) {
                              seen.push_back({sink.heard(), out.str()});
                              clock.advance(t);
                            },
                        .ending = [] { return 0; }};
  // The keyed text has no line break. The shown text carries the layout, printed item by item and
  // closed with a newline.
  const PlayJob job{.keyed = "KM UR <BT> E", .shown = "KM UR\n<BT> E ", .timing = kTiming};
  ASSERT_EQ(playLive(job, sink, out, hooks), 0);
  EXPECT_EQ(out.str(), "KM UR\n<BT> E \n");

  // An item counts as done once the heard samples reach its end, offset by the keyer's lead. Four
  // items give the five possible screens in shownAfter.
  const std::vector<KeyClock> ends = itemEnds(splitItems(job.keyed));
  const int64_t lead = Keyer("E", kTiming, 600, sink.sampleRate(), nullptr, 0.0).leadSamples();
  const char* const shownAfter[] = {"", "KM", "KM UR", "KM UR\n<BT>", "KM UR\n<BT> E"};
  size_t steps = 0;
  for (const Seen& s : seen) {
    size_t done = 0;
    while (done < ends.size() && s.heard >= lead + ends[done].sample(kTiming, 8000)) ++done;
    SCOPED_TRACE(s.heard);
    EXPECT_EQ(s.shown, shownAfter[done]);
    steps = std::max(steps, done);
  }
  // The last item's end coincides with the sound ending, so no wait ever sees it. At most three
  // items show during the waits.
  EXPECT_EQ(steps, 3u) << "the last item shows as the sound ends";
}

TEST(PlayLive, TextPrintedAlreadyIsNotShownAgain) {
  FakeClock clock;
  ClockedSink sink(clock);
  std::ostringstream out;
  const PlayHooks hooks{.wait = [&](milliseconds t) { clock.advance(t); },
                        .ending = [] { return 0; }};
  // An empty shown text prints nothing, not even the closing newline, yet the sound is still
  // written.
  ASSERT_EQ(playLive({.keyed = "PARIS", .shown = "", .timing = kTiming}, sink, out, hooks), 0);
  EXPECT_EQ(out.str(), "");
  EXPECT_GT(sink.written(), 0);
}

TEST(PlayLive, ASignalSilencesTheSoundAtOnce) {
  FakeClock clock;
  ClockedSink sink(clock);
  std::ostringstream out;
  const milliseconds start = clock.now();
  const PlayHooks hooks{
      .wait = [&](milliseconds t) { clock.advance(t); },
      .ending = [&] { return clock.now() - start >= milliseconds(700) ? SIGINT : 0; }};
  EXPECT_EQ(
      playLive({.keyed = "PARIS PARIS PARIS", .shown = "PARIS PARIS PARIS", .timing = kTiming},
               sink, out, hooks),
      SIGINT);
  ASSERT_EQ(sink.silenced.size(), 1u);
  // Silenced within one look after the signal, with sound still waiting.
  EXPECT_LE(sink.silenced[0].first, 8 * (700 + 25));
  EXPECT_GT(sink.silenced[0].second, sink.silenced[0].first);
  // Only the closing newline is printed, because no item had ended.
  EXPECT_EQ(out.str(), "\n") << "nothing had ended when the signal came";
}

}  // namespace
}  // namespace kc
