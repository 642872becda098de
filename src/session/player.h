// Keys one sound at a time into a live sink, a few blocks ahead of the
// listener, so that a new sound (the next item, a replay, a new speed)
// starts within one block of being asked for.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio/conditions.h"
#include "audio/keyer.h"
#include "audio/liveSink.h"
#include "audio/timing.h"

namespace kc {

class Player {
 public:
  explicit Player(LiveSink& sink);
  ~Player();

  // Band conditions for every sound from now on, through the same shaper
  // and sink as a sound file's, so the first sound is what -audio writes
  // for the same seed (without its closing silence). With noise, fading,
  // stations or static each sound opens with the file's lead-in, so the
  // ear hears the band before the signal; their streams run on from one
  // sound to the next, and each later sound draws its own fist and tones.
  void setConditions(const Conditions& conditions, uint64_t seed);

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
  // The conditions' part: none without them.
  std::optional<Conditions> conditions_;
  uint64_t seed_ = 0;
  uint64_t sounds_ = 0;  // sounds started under the conditions
  std::unique_ptr<ConditionsSink> onAir_;
  // With a shaped keying: each tone's exact end in seconds and its shaped
  // end in samples from the start of the sound, in order.
  std::vector<std::pair<double, int64_t>> shapedEnds_;
};

}  // namespace kc
