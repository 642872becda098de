#include "session/player.h"

#include <algorithm>
#include <cmath>

namespace kc {

namespace {

// 5 ms at 48 kHz: small enough that a new sound reaches the ring at once,
// large enough that the keyer's per-block set-up costs nothing.
constexpr size_t kBlock = 256;

}  // namespace

Player::Player(LiveSink& sink) : sink_(sink), block_(kBlock) {}

void Player::start(std::string text, const Timing& timing, double tone, double pauseSeconds) {
  stop();
  text_ = std::move(text);
  timing_ = timing;
  // The pause is the keyer's lead-in: silence that counts as the sound's.
  keyer_.emplace(text_, timing, tone, sink_.sampleRate(), nullptr, std::max(0.0, pauseSeconds));
  // The tail after the closing gap only keeps file players from cutting
  // the last character; a live sink keeps sounding anyway.
  renderEnd_ = keyer_->totalSamples() - keyer_->tailSamples();
  first_ = sink_.written();
  KeySchedule walk(text_);
  ToneSpan span;
  KeyClock last;
  while (walk.next(span)) last = span.end;
  lastTone_ = sampleAt(last) + static_cast<int64_t>(std::ceil(keyer_->edgeSamples() / 2));
  pump();
}

void Player::stop() {
  if (keyer_ && sink_.heard() < sink_.written()) sink_.silence();
  keyer_.reset();
}

int64_t Player::sampleAt(const KeyClock& clock) const {
  return first_ + (keyer_ ? keyer_->leadSamples() : 0) + clock.sample(timing_, sink_.sampleRate());
}

void Player::pump() {
  if (!keyer_) return;
  while (keyer_->position() < renderEnd_ && sink_.room() >= kBlock) {
    const auto want = std::min<int64_t>(kBlock, renderEnd_ - keyer_->position());
    const size_t got = keyer_->render({block_.data(), static_cast<size_t>(want)});
    if (got == 0) break;
    sink_.write({block_.data(), got});
  }
  if (keyer_->position() >= renderEnd_) sink_.finish();
}

bool Player::sounding() const { return keyer_ && sink_.heard() < lastTone_; }

}  // namespace kc
