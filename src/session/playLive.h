// Plays a practice text through a live sink as a listener hears it: on a
// terminal each item is written as its last element sounds, so the
// learner sees the sound and the letter together. An ending signal stops
// the sound at once.
#pragma once

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "audio/conditionsSettings.h"
#include "audio/liveSink.h"
#include "audio/timing.h"

namespace kc {

struct PlayJob {
  std::string keyed;  // the text as keyed (prosigns written out)
  std::string shown;  // the text as printed; empty when it was printed already
  Timing timing;
  double tone = 600;
  Conditions conditions{};  // band conditions, heard as -audio writes them
  uint64_t seed = 0;        // of the conditions' random choices
};

struct PlayHooks {
  // Waits a little for the sound to move on; returns early on a signal.
  std::function<void(std::chrono::milliseconds)> wait;
  // The ending signal that arrived, or 0.
  std::function<int()> ending;
};

// Returns 0 when the whole text was heard, else the signal that stopped it.
int playLive(const PlayJob& job, LiveSink& sink, std::ostream& out, const PlayHooks& hooks);

}  // namespace kc
