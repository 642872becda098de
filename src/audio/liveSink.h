// A sink that sounds as it is fed: the sound device, or a test's stand-in
// that plays by a fake clock. A live session keeps such a sink a little
// ahead of the listener and must know what has been heard, so that it can
// time the learner's answer from the end of the sound and cut the sound
// short when the learner asks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "audio/sink.h"

namespace kc {

class LiveSink : public AudioSink {
 public:
  // Samples write() takes now without waiting.
  virtual size_t room() const = 0;
  // Samples written over the sink's life.
  virtual int64_t written() const = 0;
  // Samples the listener has heard over the sink's life: at most written().
  virtual int64_t heard() const = 0;
  // Drops every sample written so far and not yet heard; what is written
  // after the call sounds as usual.
  virtual void silence() = 0;
  // Between sounds the sink runs dry on purpose; finish() says a sound has
  // ended, so that only a sink running dry inside a sound counts as an
  // underrun.
  void finish() override {}
};

}  // namespace kc
