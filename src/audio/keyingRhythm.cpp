#include "audio/keyingRhythm.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace kc {
namespace {

// A hand keys each element and gap within about this much of its class's
// length (as a spread of logarithms): a fifth either way, and the noise.
constexpr double kSpread = 0.25;
// How much the rhythm counts against the tone: three times what the spread
// alone says reads hands in heavy noise best.
constexpr double kWeight = 3;
// An edge moves at most this share of the dot, and leaves every mark and
// gap at least this share long.
constexpr double kReachShare = 1.0;
constexpr double kLeastShare = 0.3;
constexpr int kPasses = 2;
// Stretches either side of an edge this likely (as a log-likelihood) are
// near enough to the sender's lengths that moving it would gain little.
constexpr double kSettled = -0.5;

// Logarithms of the lengths in baseband values, looked up: an edge is
// tried at every value within reach, and each try weighs two lengths.
double logOf(double values) {
  constexpr int kTable = 4096;
  static const std::vector<double> table = [] {
    std::vector<double> t(kTable);
    for (int k = 1; k < kTable; ++k) t[static_cast<size_t>(k)] = std::log(k);
    return t;
  }();
  const auto k = static_cast<size_t>(values);
  return values >= 1 && values < kTable && static_cast<double>(k) == values ? table[k]
                                                                            : std::log(values);
}

// The centres of a mark's classes and a gap's, as logarithms of baseband
// values.
struct Centres {
  double dot, dash, inside, character;
  Centres(const LocalTiming& t, double rate)
      : dot(std::log(t.dot * rate)),
        dash(std::log(t.dash * rate)),
        inside(std::log(t.insideGap * rate)),
        character(std::log(t.characterGap * rate)) {}
};

// The log-likelihood of a length near a class of this centre.
double near(double logLength, double centre) {
  const double x = (logLength - centre) / kSpread;
  return -0.5 * x * x * kWeight;
}

// Between two classes a length is the likelier one's.
double between(double logLength, double low, double high) {
  if (logLength <= low) return near(logLength, low);
  return std::max(near(logLength, low), near(logLength, high));
}

double markLikelihood(double values, const Centres& c) {
  const double x = logOf(values);
  return x >= c.dash ? near(x, c.dash) : between(x, c.dot, c.dash);
}

// Gaps longer than one between characters are all alike: the sender may
// pause as long as they like.
double gapLikelihood(double values, const Centres& c) {
  const double x = logOf(values);
  return x >= c.character ? 0 : between(x, c.inside, c.character);
}

// The edges in baseband values, marks starting at even ones, and what moving
// one of them gains.
class Edges {
 public:
  Edges(const std::vector<float>& component, const Levels& levels,
        const std::vector<KeyMark>& marks, const std::vector<LocalTiming>& timings, double rate)
      : component_(component), timings_(timings), rate_(rate) {
    const size_t n = component.size();
    auto at = [&](double t) {
      return static_cast<size_t>(std::clamp(std::round(t * rate), 0.0, static_cast<double>(n)));
    };
    for (const KeyMark& m : marks) {
      edges_.push_back(at(m.start));
      edges_.push_back(at(m.end));
    }
    for (const LocalTiming& t : timings) centres_.emplace_back(t, rate);
    middle_ = (levels.up + levels.down) / 2.0;
    // The noise's spread around the two levels turns the tone's share
    // into log-likelihoods, to weigh against those of the lengths.
    double squares = 0;
    size_t e = 0;
    for (size_t i = 0; i < n; ++i) {
      while (e < edges_.size() && edges_[e] <= i) ++e;
      const double level = e % 2 == 1 ? levels.down : levels.up;
      squares += (component[i] - level) * (component[i] - level);
    }
    const double swing = levels.down - levels.up;
    weight_ = swing / std::max(squares / static_cast<double>(n), 1e-4 * swing * swing);
  }

  // Moves edge j to the likeliest place within reach.
  void move(size_t j) {
    const double dot = timings_[j / 2].dot * rate_;
    const auto reach = static_cast<size_t>(std::round(kReachShare * dot));
    const auto least = static_cast<size_t>(std::max(1.0, std::round(kLeastShare * dot)));
    const size_t p = edges_[j];
    const size_t lo = j > 0 ? edges_[j - 1] : 0;
    const size_t hi = j + 1 < edges_.size() ? edges_[j + 1] : component_.size();
    if (hi < lo + 2 * least) return;
    const size_t first = std::max(lo + least, p > reach ? p - reach : 0);
    const size_t last = std::min(hi - least, p + reach);
    if (first > last) return;
    // The tone alone placed the edge where it is likeliest; moving it
    // pays only when the stretches either side are far from any length
    // the sender keys.
    const double now = (j > 0 ? likelihood(j - 1, p - lo) : 0.0) + likelihood(j, hi - p);
    if (now > kSettled) return;
    // The tone's share above the middle, summed from `from` on.
    const size_t from = std::min(first, p), to = std::max(last, p);
    sums_.assign(1, 0.0);
    for (size_t i = from; i < to; ++i) sums_.push_back(sums_.back() + component_[i] - middle_);
    double best = -std::numeric_limits<double>::infinity();
    size_t bestAt = p;
    for (size_t q = first; q <= last; ++q) {
      // A mark that starts at q holds what lies from q on; one that ends
      // there what lies before it.
      const double moved = sums_[q - from] - sums_[p - from];
      const double score = weight_ * (j % 2 == 0 ? -moved : moved) +
                           (j > 0 ? likelihood(j - 1, q - lo) : 0.0) + likelihood(j, hi - q);
      if (score > best) {
        best = score;
        bestAt = q;
      }
    }
    edges_[j] = bestAt;
  }

  size_t size() const { return edges_.size(); }

  std::vector<KeyMark> marks() const {
    std::vector<KeyMark> marks;
    for (size_t j = 0; j + 1 < edges_.size(); j += 2) {
      marks.push_back(
          {static_cast<double>(edges_[j]) / rate_, static_cast<double>(edges_[j + 1]) / rate_});
    }
    return marks;
  }

 private:
  // The stretch that edge j begins, `length` values long; those before the
  // first mark and after the last are free.
  double likelihood(size_t j, size_t length) const {
    if (j + 1 >= edges_.size()) return 0.0;
    const auto values = static_cast<double>(length);
    return j % 2 == 0 ? markLikelihood(values, centres_[j / 2])
                      : gapLikelihood(values, centres_[j / 2]);
  }

  const std::vector<float>& component_;
  const std::vector<LocalTiming>& timings_;
  double rate_;
  std::vector<size_t> edges_;
  std::vector<Centres> centres_;
  double middle_ = 0, weight_ = 0;
  std::vector<double> sums_;
};

}  // namespace

std::vector<KeyMark> rhythmicMarks(const std::vector<float>& component, const Levels& levels,
                                   const std::vector<KeyMark>& marks,
                                   const std::vector<LocalTiming>& timings, double rate) {
  if (marks.size() < 2 || component.empty()) return marks;
  Edges edges(component, levels, marks, timings, rate);
  for (int pass = 0; pass < kPasses; ++pass) {
    for (size_t j = 0; j < edges.size(); ++j) edges.move(j);
  }
  return edges.marks();
}

}  // namespace kc
