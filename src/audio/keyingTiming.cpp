#include "audio/keyingTiming.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace kc {
namespace {

// Marks either side of the one being read: about a dozen characters, few
// enough to follow a change of speed within a word or two.
constexpr size_t kReach = 20;
// Two clusters whose centres are closer than this are one: the sender's
// elements vary, but a dash is never this close to a dot, nor a word gap to
// a character gap.
constexpr double kMarkClassRatio = 1.8;
constexpr double kGapClassRatio = 1.6;

struct Clusters {
  double low = 0, high = 0;  // centres, as logarithms
  size_t lowCount = 0, highCount = 0;
  bool two(double ratio) const {
    return lowCount > 0 && highCount > 0 && high - low >= std::log(ratio);
  }
};

double quantile(std::vector<double> values, double share) {
  const auto at =
      values.begin() + static_cast<std::ptrdiff_t>(share * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), at, values.end());
  return *at;
}

// Two-means of logarithms, from the given centres, each value counting
// with its weight; the split between two classes is the mean of their
// centres.
Clusters twoMeans(const std::vector<double>& logs, double low, double high,
                  const std::vector<double>& weights = {}) {
  Clusters c{low, high};
  for (int round = 0; round < 12; ++round) {
    const double split = (c.low + c.high) / 2;
    double lowSum = 0, highSum = 0, lowWeight = 0, highWeight = 0;
    size_t lowCount = 0, highCount = 0;
    for (size_t i = 0; i < logs.size(); ++i) {
      const double w = weights.empty() ? 1.0 : weights[i];
      if (logs[i] < split) {
        lowSum += w * logs[i];
        lowWeight += w;
        ++lowCount;
      } else {
        highSum += w * logs[i];
        highWeight += w;
        ++highCount;
      }
    }
    const Clusters next{lowCount ? lowSum / lowWeight : c.low,
                        highCount ? highSum / highWeight : c.high, lowCount, highCount};
    const bool settled = next.lowCount == c.lowCount && next.highCount == c.highCount;
    c = next;
    if (settled && round > 0) break;
  }
  return c;
}

Clusters quartileMeans(const std::vector<double>& logs, const std::vector<double>& weights = {}) {
  return twoMeans(logs, quantile(logs, 0.25), quantile(logs, 0.75), weights);
}

// The two classes that best part the values: over every split of them in
// order, the one that most separates the means, weighted by the classes'
// sizes. Iterating from quartiles instead settles on a split inside the
// larger class when the other holds only a few values, as the word gaps
// among a dozen character gaps do.
Clusters bestSplit(std::vector<double> logs) {
  std::sort(logs.begin(), logs.end());
  double total = 0;
  for (const double x : logs) total += x;
  const double n = static_cast<double>(logs.size());
  Clusters best;
  double lowSum = 0, bestScore = -1;
  for (size_t k = 1; k < logs.size(); ++k) {
    lowSum += logs[k - 1];
    const double low = lowSum / static_cast<double>(k);
    const double high = (total - lowSum) / (n - static_cast<double>(k));
    const double score =
        static_cast<double>(k) * (n - static_cast<double>(k)) * (high - low) * (high - low);
    if (score > bestScore) {
      bestScore = score;
      best = {low, high, k, logs.size() - k};
    }
  }
  return best;
}

struct Window {
  size_t first, last;  // marks [first, last]
};

Window around(size_t i, size_t count) {
  const size_t span = std::min(count, 2 * kReach + 1);
  size_t first = i > kReach ? i - kReach : 0;
  first = std::min(first, count - span);
  return {first, first + span - 1};
}

// The lengths of the marks and of the gaps after them, with their
// logarithms, taken once for all the windows that hold them.
struct Lengths {
  std::vector<double> mark, markLog, gapLog;
  explicit Lengths(const std::vector<KeyMark>& marks) {
    for (size_t j = 0; j < marks.size(); ++j) {
      mark.push_back(marks[j].end - marks[j].start);
      markLog.push_back(std::log(mark.back()));
      if (j + 1 < marks.size()) gapLog.push_back(std::log(marks[j + 1].start - marks[j].end));
    }
  }
};

// Dot and dash of the marks in the window; when all are of one kind, the
// gaps tell which: a dot is as long as the gap inside a character.
void markTiming(const Lengths& all, Window w, LocalTiming& t) {
  // Marks count by their length: a click that noise left standing weighs
  // little against the elements around it.
  const auto first = static_cast<std::ptrdiff_t>(w.first),
             last = static_cast<std::ptrdiff_t>(w.last);
  const std::vector<double> logs(all.markLog.begin() + first, all.markLog.begin() + last + 1);
  const std::vector<double> lengths(all.mark.begin() + first, all.mark.begin() + last + 1);
  const std::vector<double> gapLogs(all.gapLog.begin() + first, all.gapLog.begin() + last);
  const Clusters c = quartileMeans(logs, lengths);
  if (c.two(kMarkClassRatio)) {
    t.dot = std::exp(c.low);
    t.dash = std::exp(c.high);
  } else {
    const double mean = std::exp(
        (c.low * static_cast<double>(c.lowCount) + c.high * static_cast<double>(c.highCount)) /
        static_cast<double>(c.lowCount + c.highCount));
    const double shortestGap =
        gapLogs.empty()
            ? mean
            : std::exp(twoMeans(gapLogs, quantile(gapLogs, 0.0), quantile(gapLogs, 1.0)).low);
    const bool dashes = mean > 2 * shortestGap;
    t.dot = dashes ? mean / 3 : mean;
    t.dash = dashes ? mean : 3 * mean;
  }
  t.markSplit = std::sqrt(t.dot * t.dash);
}

// Splits of the gaps in the window, in dots; none when the window has no
// gap of that kind to learn from.
struct GapSplits {
  std::optional<double> inside, word;
  double insideGap = 1, characterGap = 3;  // the classes' centres
};

// Each gap is measured in the dot around it, so that gaps on either side of
// a change of speed fall into the same classes.
GapSplits gapSplits(const Lengths& all, Window w, const std::vector<double>& dotLogs) {
  std::vector<double> logs;
  for (size_t j = w.first; j < w.last; ++j) logs.push_back(all.gapLog[j] - dotLogs[j]);
  GapSplits splits;
  if (logs.empty()) return splits;
  const Clusters inside = twoMeans(logs, 0.0, std::log(3.0));
  double insideSplit = 2;
  if (inside.lowCount > 0 && inside.highCount > 0 && std::exp(inside.low) < 2) {
    insideSplit = std::clamp(std::exp((inside.low + inside.high) / 2), 1.3, 3.5);
    splits.insideGap = std::exp(inside.low);
    splits.characterGap = std::exp(inside.high);
  }
  splits.inside = insideSplit;
  std::vector<double> between;
  for (const double x : logs) {
    if (x >= std::log(insideSplit)) between.push_back(x);
  }
  if (between.size() < 2) return splits;
  const Clusters words = bestSplit(between);
  if (words.two(kGapClassRatio)) {
    splits.word = std::exp((words.low + words.high) / 2);
    splits.characterGap = std::exp(words.low);
  }
  return splits;
}

}  // namespace

double overallDot(const std::vector<KeyMark>& marks) {
  if (marks.empty()) return 0;
  LocalTiming t;
  markTiming(Lengths(marks), {0, marks.size() - 1}, t);
  return t.dot;
}

std::vector<LocalTiming> localTimings(const std::vector<KeyMark>& marks) {
  std::vector<LocalTiming> timings(marks.size());
  if (marks.empty()) return timings;
  const Lengths lengths(marks);
  std::vector<double> dotLogs(marks.size());
  for (size_t i = 0; i < marks.size(); ++i) {
    markTiming(lengths, around(i, marks.size()), timings[i]);
    dotLogs[i] = std::log(timings[i].dot);
  }
  // The whole recording speaks where a window has no word gap to learn from.
  const GapSplits whole = gapSplits(lengths, {0, marks.size() - 1}, dotLogs);
  for (size_t i = 0; i < marks.size(); ++i) {
    LocalTiming& t = timings[i];
    const GapSplits local = gapSplits(lengths, around(i, marks.size()), dotLogs);
    t.insideSplit = local.inside.value_or(2) * t.dot;
    t.insideGap = local.insideGap * t.dot;
    t.characterGap = local.characterGap * t.dot;
    const std::optional<double> word = local.word ? local.word : whole.word;
    t.wordSplit = word ? *word * t.dot : std::numeric_limits<double>::infinity();
  }
  return timings;
}

}  // namespace kc
