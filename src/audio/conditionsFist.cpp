#include "audio/conditionsFist.h"

#include <algorithm>

namespace kc {
namespace {

// A dash drifts by this share of its limit per dash sent, so that it takes
// a few hundred dashes to go from one end to the other.
constexpr double kDriftStep = 0.05;
// A factor is never below this, whatever the draw.
constexpr double kLeast = 0.25;

// The exact length between two times, in seconds.
double between(const KeyClock& from, const KeyClock& to, const Timing& timing) {
  return to.seconds(timing) - from.seconds(timing);
}

}  // namespace

Fist::Fist(const FistPlan& plan)
    : plan_(plan),
      random_(plan.seed),
      toneRandom_(plan.toneSeed),
      exact_(plan.percent <= 0 && plan.wpmSpreadPercent <= 0) {}

std::unique_ptr<KeyShaper> Fist::clone() const { return std::make_unique<Fist>(*this); }

double Fist::vary(double deviation) {
  // Three uniform draws add up to a bell shape that stops at 3 deviations.
  const double bell = (random_.uniform() + random_.uniform() + random_.uniform() - 1.5) * 2;
  return std::max(kLeast, 1 + bell * deviation);
}

void Fist::startItem() {
  const double spread = plan_.wpmSpreadPercent / 100;
  if (spread > 0) stretch_ = 1 / random_.between(1 - spread, 1 + spread);
  if (plan_.toneSpreadHz > 0)
    tone_ = toneRandom_.between(plan_.tone - plan_.toneSpreadHz, plan_.tone + plan_.toneSpreadHz);
}

std::pair<double, double> Fist::place(const ToneSpan& span) {
  if (exact_) {
    // The same times as the unshaped keyer's, to the sample.
    const bool newItem = !started_ || span.start.pauseMs != exactOff_.pauseMs ||
                         span.start.spacings - exactOff_.spacings > 3;
    if (newItem) startItem();
    started_ = true;
    exactOff_ = span.end;
    return {span.start.seconds(plan_.timing), span.end.seconds(plan_.timing)};
  }
  const double spread = plan_.percent / 100;
  double on = 0;
  if (!started_) {
    startItem();
    on = span.start.seconds(plan_.timing);
    started_ = true;
  } else {
    const KeyClock& from = exactOff_;
    const double gap = between(from, span.start, plan_.timing);
    const bool insideCharacter =
        span.start.spacings == from.spacings && span.start.pauseMs == from.pauseMs;
    // A word gap or a pause starts a new item.
    const bool newItem =
        span.start.pauseMs != from.pauseMs || span.start.spacings - from.spacings > 3;
    if (newItem) startItem();
    const double factor = insideCharacter ? vary(spread) : vary(spread * kFistGapSpread);
    // Pauses are commands in the text, kept as written; the gaps around
    // them are keyed.
    const double pause = static_cast<double>(span.start.pauseMs - from.pauseMs) / 1000.0;
    on = shapedOff_ + pause + (gap - pause) * stretch_ * factor;
  }
  const double exact = between(span.start, span.end, plan_.timing);
  const bool dash = exact > 2 * plan_.timing.dot;
  double length = exact * stretch_ * vary(spread);
  if (dash && spread > 0) {
    const double limit = spread * kFistDashDrift;
    dashDrift_ =
        std::clamp(dashDrift_ + random_.between(-1, 1) * kDriftStep * limit, -limit, limit);
    length *= 1 + dashDrift_;
  }
  exactOff_ = span.end;
  shapedOff_ = on + length;
  return {on, shapedOff_};
}

double Fist::end(const KeyClock& end) {
  if (!started_ || exact_) return end.seconds(plan_.timing);
  return shapedOff_ + between(exactOff_, end, plan_.timing) * stretch_;
}

}  // namespace kc
