// Where keyed audio goes. The keyer renders blocks of mono samples in
// [-1, 1] and hands them to a sink: a sound file's encoder, the sound
// device, or a collector that keeps them for a test. A sink that cannot take
// a block throws Refusal with the message for the user.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kc {

class AudioSink {
 public:
  virtual ~AudioSink() = default;
  // The rate the blocks are rendered at, fixed for the sink's life.
  virtual int sampleRate() const = 0;
  // Takes the next block; the sink may keep none of the span after returning.
  virtual void write(std::span<const float> block) = 0;
  // Called once after the last block: the sink flushes what it holds.
  virtual void finish() {}
};

// Keeps every sample it is handed, for tests and for checks that measure
// the rendered signal.
class SampleCollector final : public AudioSink {
 public:
  explicit SampleCollector(int rate) : rate_(rate) {}
  int sampleRate() const override { return rate_; }
  void write(std::span<const float> block) override {
    samples.insert(samples.end(), block.begin(), block.end());
  }
  void finish() override { finished = true; }

  std::vector<float> samples;
  bool finished = false;

 private:
  int rate_;
};

}  // namespace kc
