// Keys one sound at a time into a live sink, a few blocks ahead of the
// listener, so that a new sound (the next item, a replay, a new speed)
// starts within one block of being asked for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audio/keyer.h"
#include "audio/liveSink.h"
#include "audio/timing.h"

namespace kc {

class Player {
 public:
  explicit Player(LiveSink& sink);

  // Starts keying the text (written form, prosigns in brackets); whatever
  // still sounded is silenced first. The sound opens with `pauseSeconds` of
  // silence, which counts as part of it. Requires a keyable text.
  void start(std::string text, const Timing& timing, double tone, double pauseSeconds = 0);
  // Silences the sink at once and forgets the sound.
  void stop();
  // Renders into the sink as far as its room allows.
  void pump();

  // A sound was started and its last element has not yet been heard.
  bool sounding() const;
  // Where, in the sink's samples, the sound began (its pause included) and
  // its last element ends.
  int64_t firstSample() const { return first_; }
  int64_t lastToneEnd() const { return lastTone_; }
  // The position in the sink's samples of a time in the current sound.
  int64_t sampleAt(const KeyClock& clock) const;
  const Timing& timing() const { return timing_; }

 private:
  LiveSink& sink_;
  std::string text_;
  std::optional<Keyer> keyer_;
  Timing timing_;
  int64_t renderEnd_ = 0;  // samples of the keyer worth sending: no trailing silence
  int64_t first_ = 0;
  int64_t lastTone_ = 0;
  std::vector<float> block_;
};

}  // namespace kc
