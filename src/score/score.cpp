/*
 * Scores a learner's copy against its key. scoreCopy aligns the two sequences with alignCopy,
 * walks the columns once to fill a tally for each character sent and a count for each kind of
 * slip, then turns these into sorted vectors: characters worst first, slips most frequent first.
 * weakChars depends on that worst-first order, and readyForNext, creditedRight and percentText
 * turn the totals into the pass rule and its text.
 */
#include "score/score.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "score/symbols.h"

namespace kc {

namespace {

// Caps how many characters weakChars returns.
constexpr size_t kMaxWeak = 4;

// 1 gives "once", 2 gives "twice", 3 gives "3 times".
std::string timesText(int n) {
  if (n == 1) return "once";
  if (n == 2) return "twice";
  return std::to_string(n) + " times";
}

// Orders tallies worst first: lower share right, then more often sent.
bool worse(const CharTally& a, const CharTally& b) {
  // Compares right/sent shares by cross-multiplying, with no division. For 3 of 4 against 2 of 3,
  // lhs = 3*3 = 9 and rhs = 2*4 = 8, so the second is worse. Widening to int64_t keeps the
  // products from overflowing int.
  const int64_t lhs = int64_t{a.right} * b.sent;
  const int64_t rhs = int64_t{b.right} * a.sent;
  if (lhs != rhs) return lhs < rhs;
  // The tie-breaks make the order strict and repeatable under std::sort.
  if (a.sent != b.sent) return a.sent > b.sent;
  return a.symbol < b.symbol;
}

}  // namespace

Score scoreCopy(std::u32string_view key, std::u32string_view copy) {
  Score score;
  score.columns = alignCopy(key, copy);
  std::map<char32_t, CharTally> tallies;
  std::map<std::tuple<Slip, char32_t, char32_t>, int> slips;
  std::map<char32_t, std::map<char32_t, int>> takenFor;
  const auto& cols = score.columns;
  for (size_t i = 0; i < cols.size(); ++i) {
    const Column& c = cols[i];
    // Extra columns have key 0 and gap columns kGap; neither counts as a character sent.
    if (c.key != 0 && c.key != kGap) {
      CharTally& t = tallies[c.key];
      t.symbol = c.key;
      ++t.sent;
      ++score.sent;
    }
    switch (c.mark) {
      case Mark::kRight:
        ++tallies[c.key].right, ++score.right;
        break;
      case Mark::kWrong:
        // Wrong copies are gathered per key here and moved into the tally's takenFor after the
        // walk.
        ++takenFor[c.key][c.copy];
        ++slips[{Slip::kCopiedAs, c.key, c.copy}];
        break;
      case Mark::kMissing:
        ++tallies[c.key].missed, ++score.missing;
        ++slips[{Slip::kMissed, c.key, 0}];
        break;
      case Mark::kExtra:
        ++score.extra;
        ++slips[{Slip::kAdded, 0, c.copy}];
        break;
      case Mark::kSwapped:
        ++tallies[c.key].swapped;
        // The two columns of a swap come together; count the pair once.
        if (i + 1 < cols.size() && cols[i + 1].mark == Mark::kSwapped &&
            cols[i + 1].copy == c.key) {
          ++slips[{Slip::kSwapped, c.key, c.copy}];
          const Column& second = cols[++i];
          CharTally& t = tallies[second.key];
          t.symbol = second.key;
          ++t.sent, ++t.swapped, ++score.sent;
        }
        break;
      case Mark::kGap:
      case Mark::kGapMissing:
      case Mark::kGapExtra:
        break;
    }
  }
  for (auto& [symbol, t] : tallies) {
    // Symbols never copied wrong get an empty map here. The stable sort keeps ascending symbol
    // order among equal counts.
    for (const auto& [as, n] : takenFor[symbol]) t.takenFor.emplace_back(as, n);
    std::stable_sort(t.takenFor.begin(), t.takenFor.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    score.chars.push_back(t);
  }
  std::sort(score.chars.begin(), score.chars.end(), worse);
  for (const auto& [what, n] : slips) {
    score.confusions.push_back({std::get<0>(what), std::get<1>(what), std::get<2>(what), n});
  }
  // Stable, so equal counts keep the map's order by slip kind, sent and other.
  std::stable_sort(score.confusions.begin(), score.confusions.end(),
                   [](const Confusion& a, const Confusion& b) { return a.count > b.count; });
  return score;
}

// With right 10 and extra 12, this gives 0, not -2.
int64_t creditedRight(int64_t right, int64_t extra) { return std::max<int64_t>(0, right - extra); }

int64_t creditedRight(const Score& score) { return creditedRight(score.right, score.extra); }

bool readyForNext(int64_t right, int64_t sent) { return right * 10 >= sent * 9; }

std::string percentText(int64_t right, int64_t sent) {
  if (sent <= 0) return "0.0 %";
  // Truncates: 2 right of 3 gives 2000/3 = 666 tenths, shown as "66.6 %".
  const int64_t tenths = right * 1000 / sent;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " %";
}

std::u32string weakChars(const Score& score) {
  std::u32string weak;
  for (const CharTally& t : score.chars) {
    // Stops at kMaxWeak, taking the worst characters under 90 % because chars is sorted worst
    // first.
    if (weak.size() == kMaxWeak) break;
    if (!readyForNext(t.right, t.sent)) weak.push_back(t.symbol);
  }
  return weak;
}

std::string slipText(const Confusion& c) {
  // 0 means that side has no character, so its text is left empty.
  const std::string sent = c.sent == 0 ? "" : symbolText(c.sent);
  const std::string other = c.other == 0 ? "" : symbolText(c.other);
  switch (c.slip) {
    case Slip::kCopiedAs:
      return sent + " was copied as " + other + " " + timesText(c.count);
    case Slip::kMissed:
      return sent + " was missed " + timesText(c.count);
    case Slip::kAdded:
      return "an extra " + other + " was copied " + timesText(c.count);
    case Slip::kSwapped:
      return sent + " and " + other + " were swapped " + timesText(c.count);
  }
  // Reached only for a Slip value outside the four cases.
  return {};
}

}  // namespace kc
