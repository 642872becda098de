#include "session/player.h"

#include "audio/conditionsRandom.h"

#include <algorithm>
#include <cmath>

namespace kc {

namespace {

// 5 ms at 48 kHz: small enough that a new sound reaches the ring at once,
// large enough that the keyer's per-block set-up costs nothing.
constexpr size_t kBlock = 256;

}  // namespace

Player::Player(LiveSink& sink) : sink_(sink), block_(kBlock) {}

Player::~Player() = default;

void Player::setConditions(const Conditions& conditions, uint64_t seed) {
  conditions_ = conditions;
  seed_ = seed;
  sounds_ = 0;
  onAir_.reset();
}

void Player::start(std::string text, const Timing& timing, double tone, double pauseSeconds) {
  stop();
  text_ = std::move(text);
  timing_ = timing;
  std::shared_ptr<const KeyShaper> shaper;
  // The pause is the keyer's lead-in: silence that counts as the sound's.
  double leadIn = std::max(0.0, pauseSeconds);
  if (conditions_) {
    shaper = conditionsShaper(*conditions_, timing, tone,
                              sounds_ == 0 ? seed_ : mixSeed(seed_ + sounds_));
    ++sounds_;
    if (conditions_->onAir()) {
      leadIn = std::max(leadIn, kLeadInSeconds);
      if (!onAir_) {
        // Speeds are whole numbers: the rounding undoes the division's.
        const double wpm = std::round(1.2 / timing.dot * 1e6) / 1e6;
        onAir_ = std::make_unique<ConditionsSink>(sink_, *conditions_, tone, wpm, seed_);
      }
    }
  }
  keyer_.emplace(text_, timing, tone, sink_.sampleRate(), shaper, leadIn);
  // The tail after the closing gap only keeps file players from cutting
  // the last character; a live sink keeps sounding anyway.
  renderEnd_ = keyer_->totalSamples() - keyer_->tailSamples();
  first_ = sink_.written();
  KeySchedule walk(text_);
  ToneSpan span;
  KeyClock last;
  shapedEnds_.clear();
  const std::unique_ptr<KeyShaper> times = shaper ? shaper->clone() : nullptr;
  while (walk.next(span)) {
    last = span.end;
    if (times) {
      shapedEnds_.emplace_back(span.end.seconds(timing),
                               std::llround(times->place(span).second * sink_.sampleRate()));
    }
  }
  lastTone_ = sampleAt(last) + static_cast<int64_t>(std::ceil(keyer_->edgeSamples() / 2));
  pump();
}

void Player::stop() {
  if (keyer_ && sink_.heard() < sink_.written()) sink_.silence();
  keyer_.reset();
}

int64_t Player::sampleAt(const KeyClock& clock) const {
  const int64_t lead = first_ + (keyer_ ? keyer_->leadSamples() : 0);
  if (!shapedEnds_.empty()) {
    // A shaped tone ends where the shaper put it; the times asked for are
    // the ends of tones.
    const double exact = clock.seconds(timing_);
    const auto at = std::lower_bound(
        shapedEnds_.begin(), shapedEnds_.end(), exact - 1e-9,
        [](const std::pair<double, int64_t>& end, double t) { return end.first < t; });
    return lead + (at == shapedEnds_.end() ? shapedEnds_.back() : *at).second;
  }
  return lead + clock.sample(timing_, sink_.sampleRate());
}

void Player::pump() {
  if (!keyer_) return;
  while (keyer_->position() < renderEnd_ && sink_.room() >= kBlock) {
    const auto want = std::min<int64_t>(kBlock, renderEnd_ - keyer_->position());
    const size_t got = keyer_->render({block_.data(), static_cast<size_t>(want)});
    if (got == 0) break;
    if (onAir_) {
      onAir_->write({block_.data(), got});
    } else {
      sink_.write({block_.data(), got});
    }
  }
  if (keyer_->position() >= renderEnd_) sink_.finish();
}

bool Player::sounding() const { return keyer_ && sink_.heard() < lastTone_; }

}  // namespace kc
