// Stand-ins for a live session's surroundings: a clock that moves only when
// told, a sink that "plays" its samples in step with that clock (keeping
// every sample written, as a SampleCollector does), and a keyboard that
// types a script of keys at given times.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio/liveSink.h"
#include "session/clock.h"
#include "term/keys.h"

namespace kc::testing {

using std::chrono::milliseconds;

class FakeClock final : public SessionClock {
 public:
  milliseconds now() const override { return now_; }
  void advance(milliseconds by) { now_ += by; }

 private:
  milliseconds now_{1000};
};

class ClockedSink final : public LiveSink {
 public:
  ClockedSink(FakeClock& clock, int rate = 8000, size_t capacity = 2000)
      : clock_(clock), rate_(rate), capacity_(capacity), last_(clock.now()) {}

  int sampleRate() const override { return rate_; }
  void write(std::span<const float> block) override {
    update();
    collector.write(block);
  }
  size_t room() const override {
    update();
    return capacity_ - static_cast<size_t>(written() - playhead_);
  }
  int64_t written() const override { return static_cast<int64_t>(collector.samples.size()); }
  int64_t heard() const override {
    update();
    return playhead_;
  }
  void silence() override {
    update();
    silenced.push_back({playhead_, written()});
    playhead_ = written();
  }

  SampleCollector collector{8000};
  // Each silence: (heard, written) at the time.
  std::vector<std::pair<int64_t, int64_t>> silenced;

 private:
  // The listener moves on with the clock while there is something to hear.
  void update() const {
    const milliseconds now = clock_.now();
    const int64_t due = (now - last_).count() * rate_ / 1000;
    playhead_ = std::min(written(), playhead_ + due);
    last_ = now;
  }
  FakeClock& clock_;
  int rate_;
  size_t capacity_;
  mutable int64_t playhead_ = 0;
  mutable milliseconds last_;
};

// Keys typed one after another, each the given time after the one before
// (the first after the start); waiting moves the clock.
class ScriptedKeys final : public Keyboard {
 public:
  ScriptedKeys(FakeClock& clock, std::vector<std::pair<milliseconds, Key>> script)
      : clock_(clock), previous_(clock.now()), script_(script.begin(), script.end()) {}
  std::optional<Key> nextKey(milliseconds timeout) override {
    const milliseconds deadline = clock_.now() + timeout;
    if (!script_.empty() && previous_ + script_.front().first <= deadline) {
      const milliseconds at = std::max(clock_.now(), previous_ + script_.front().first);
      clock_.advance(at - clock_.now());
      previous_ = at;
      const Key key = script_.front().second;
      script_.pop_front();
      return key;
    }
    clock_.advance(timeout);
    return std::nullopt;
  }
  bool done() const { return script_.empty(); }

 private:
  FakeClock& clock_;
  milliseconds previous_;
  std::deque<std::pair<milliseconds, Key>> script_;
};

// A script of keys from text: each character a key (space as Space, "\n"
// as Enter, "\t" as Tab, "\b" as Backspace, "\x1b" as Esc, "\x03" Ctrl-C,
// "\x04" Ctrl-D), typed `gap` apart, the first after `first`.
inline std::vector<std::pair<milliseconds, Key>> typed(const std::u32string& text,
                                                       milliseconds first,
                                                       milliseconds gap = milliseconds(150)) {
  std::vector<std::pair<milliseconds, Key>> script;
  for (const char32_t c : text) {
    Key key{KeyKind::kChar, c};
    switch (c) {
      case U' ':
        key = {KeyKind::kSpace};
        break;
      case U'\n':
        key = {KeyKind::kEnter};
        break;
      case U'\t':
        key = {KeyKind::kTab};
        break;
      case U'\b':
        key = {KeyKind::kBackspace};
        break;
      case U'\x1b':
        key = {KeyKind::kEscape};
        break;
      case U'\x03':
        key = {KeyKind::kInterrupt};
        break;
      case U'\x04':
        key = {KeyKind::kEndOfInput};
        break;
      case U'\u2191':
        key = {KeyKind::kUp};
        break;
      case U'\u2193':
        key = {KeyKind::kDown};
        break;
      default:
        break;
    }
    script.push_back({script.empty() ? first : gap, key});
  }
  return script;
}

}  // namespace kc::testing
