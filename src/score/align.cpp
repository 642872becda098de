#include "score/align.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "score/symbols.h"

namespace kc {

namespace {

constexpr int kInf = 1 << 29;
constexpr int kCharCost = 2;
constexpr int kGapCost = 1;
constexpr int kFirstHalfWidth = 16;
// The band's trace takes one byte a cell; this keeps it to 16 MB.
constexpr size_t kMaxCells = size_t{1} << 24;
// A stretch whose narrowest band would not fit is cut into pieces of about
// this many key symbols, with copy pieces in proportion.
constexpr size_t kPiece = 256;

enum Step : uint8_t { kStart, kDiag, kSwap, kUp, kLeft };

int substitution(char32_t a, char32_t b) {
  if (a == b) return 0;
  if (a == kGap || b == kGap) return kInf;
  return kCharCost;
}
int indel(char32_t c) { return c == kGap ? kGapCost : kCharCost; }

struct Band {
  std::vector<uint8_t> trace;
  std::vector<size_t> rowStart;
  std::vector<int> rowLo;
};

// Fills the band lo <= j - i <= hi and returns the cost of the whole
// stretch; the trace holds the step taken into each cell.
int fillBand(std::u32string_view k, std::u32string_view c, int lo, int hi, Band& band) {
  const int n = static_cast<int>(k.size());
  const int m = static_cast<int>(c.size());
  band.trace.clear();
  band.rowStart.assign(static_cast<size_t>(n) + 1, 0);
  band.rowLo.assign(static_cast<size_t>(n) + 1, 0);
  std::vector<int> row2, row1, row0;
  int lo2 = 0, hi2 = -1, lo1 = 0, hi1 = -1;
  auto at = [](const std::vector<int>& row, int rowLo, int rowHi, int j) {
    return j < rowLo || j > rowHi ? kInf : row[static_cast<size_t>(j - rowLo)];
  };
  for (int i = 0; i <= n; ++i) {
    const int jl = std::max(0, i + lo);
    const int jh = std::min(m, i + hi);
    band.rowStart[static_cast<size_t>(i)] = band.trace.size();
    band.rowLo[static_cast<size_t>(i)] = jl;
    band.trace.resize(band.trace.size() + static_cast<size_t>(jh - jl + 1), kStart);
    uint8_t* trace = band.trace.data() + band.rowStart[static_cast<size_t>(i)];
    row0.assign(static_cast<size_t>(jh - jl) + 1, kInf);
    for (int j = jl; j <= jh; ++j) {
      int best = kInf;
      uint8_t step = kStart;
      if (i == 0 && j == 0) best = 0;
      if (i > 0 && j > 0) {
        const int v = at(row1, lo1, hi1, j - 1) + substitution(k[i - 1], c[j - 1]);
        if (v < best) best = v, step = kDiag;
      }
      if (i > 1 && j > 1 && k[i - 1] == c[j - 2] && k[i - 2] == c[j - 1] && k[i - 1] != k[i - 2] &&
          k[i - 1] != kGap && k[i - 2] != kGap) {
        const int v = at(row2, lo2, hi2, j - 2) + kCharCost;
        if (v < best) best = v, step = kSwap;
      }
      if (i > 0) {
        const int v = at(row1, lo1, hi1, j) + indel(k[i - 1]);
        if (v < best) best = v, step = kUp;
      }
      if (j > jl) {
        const int v = row0[static_cast<size_t>(j - 1 - jl)] + indel(c[j - 1]);
        if (v < best) best = v, step = kLeft;
      }
      row0[static_cast<size_t>(j - jl)] = std::min(best, kInf);
      trace[j - jl] = step;
    }
    std::swap(row2, row1);
    std::swap(row1, row0);
    lo2 = lo1, hi2 = hi1, lo1 = jl, hi1 = jh;
  }
  return at(row1, lo1, hi1, m);
}

// The band was filled over both sequences reversed, so walking back from
// its far corner yields the columns front to back; where two alignments
// cost the same, the one that keeps the front in step wins, as a reader
// going left to right expects.
void traceBack(std::u32string_view k, std::u32string_view c, const Band& band,
               std::vector<Column>& out) {
  int i = static_cast<int>(k.size());
  int j = static_cast<int>(c.size());
  while (i > 0 || j > 0) {
    const auto row = static_cast<size_t>(i);
    const uint8_t step = band.trace[band.rowStart[row] + static_cast<size_t>(j - band.rowLo[row])];
    if (step == kDiag) {
      const char32_t a = k[i - 1], b = c[j - 1];
      out.push_back({a == b ? (a == kGap ? Mark::kGap : Mark::kRight) : Mark::kWrong, a, b});
      --i, --j;
    } else if (step == kSwap) {
      out.push_back({Mark::kSwapped, k[i - 1], c[j - 1]});
      out.push_back({Mark::kSwapped, k[i - 2], c[j - 2]});
      i -= 2, j -= 2;
    } else if (step == kUp) {
      out.push_back({k[i - 1] == kGap ? Mark::kGapMissing : Mark::kMissing, k[i - 1], 0});
      --i;
    } else {
      out.push_back({c[j - 1] == kGap ? Mark::kGapExtra : Mark::kExtra, 0, c[j - 1]});
      --j;
    }
  }
}

size_t cellsOf(size_t n, size_t m, size_t width) { return (n + 1) * std::min(m + 1, width); }

void alignStretch(std::u32string_view k, std::u32string_view c, std::vector<Column>& out) {
  const size_t n = k.size(), m = c.size();
  if (n == 0 || m == 0) {
    for (char32_t a : k) out.push_back({a == kGap ? Mark::kGapMissing : Mark::kMissing, a, 0});
    for (char32_t b : c) out.push_back({b == kGap ? Mark::kGapExtra : Mark::kExtra, 0, b});
    return;
  }
  const int d = static_cast<int>(m) - static_cast<int>(n);
  const size_t absD = static_cast<size_t>(d < 0 ? -d : d);
  if (cellsOf(n, m, absD + 2 * size_t{kFirstHalfWidth} + 1) > kMaxCells) {
    // Far longer on one side with nothing pinning it: no fair alignment
    // keeps much of it right, so align it piece by piece in proportion.
    const size_t pieces = std::max(n, m) / kPiece + 1;
    for (size_t p = 0; p < pieces; ++p) {
      const size_t k0 = n * p / pieces, k1 = n * (p + 1) / pieces;
      const size_t c0 = m * p / pieces, c1 = m * (p + 1) / pieces;
      alignStretch(k.substr(k0, k1 - k0), c.substr(c0, c1 - c0), out);
    }
    return;
  }
  const std::u32string rk(k.rbegin(), k.rend());
  const std::u32string rc(c.rbegin(), c.rend());
  Band band;
  int before = kInf;
  for (int w = kFirstHalfWidth;; w *= 2) {
    const int lo = std::min(0, d) - w;
    const int hi = std::max(0, d) + w;
    const int cost = fillBand(rk, rc, lo, hi, band);
    const bool whole = lo <= -static_cast<int>(n) && hi >= static_cast<int>(m);
    const bool proven = cost <= (static_cast<int>(absD) + 2 * w) * kGapCost;
    // A band twice as wide that found nothing cheaper will not find it
    // wider still in practice: the stretch is simply unlike its key.
    const bool settled = cost == before;
    before = cost;
    if (whole || proven || settled ||
        cellsOf(n, m, absD + 4 * static_cast<size_t>(w) + 1) > kMaxCells) {
      break;
    }
  }
  traceBack(rk, rc, band, out);
}

struct Item {
  size_t begin, end;
};

std::vector<Item> itemsOf(std::u32string_view s) {
  std::vector<Item> items;
  size_t begin = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == kGap) {
      if (i > begin) items.push_back({begin, i});
      begin = i + 1;
    }
  }
  return items;
}

// Pairs of (key item, copy item) that are unique on both sides and equal,
// cut to the longest chain increasing on both sides.
std::vector<std::pair<size_t, size_t>> anchors(std::u32string_view key,
                                               const std::vector<Item>& keyItems,
                                               std::u32string_view copy,
                                               const std::vector<Item>& copyItems) {
  struct Seen {
    int keyCount = 0, copyCount = 0;
    size_t keyIndex = 0, copyIndex = 0;
  };
  std::unordered_map<std::u32string_view, Seen> seen;
  seen.reserve(keyItems.size() + copyItems.size());
  for (size_t i = 0; i < keyItems.size(); ++i) {
    Seen& s = seen[key.substr(keyItems[i].begin, keyItems[i].end - keyItems[i].begin)];
    ++s.keyCount;
    s.keyIndex = i;
  }
  for (size_t i = 0; i < copyItems.size(); ++i) {
    auto it = seen.find(copy.substr(copyItems[i].begin, copyItems[i].end - copyItems[i].begin));
    if (it == seen.end()) continue;
    ++it->second.copyCount;
    it->second.copyIndex = i;
  }
  std::vector<std::pair<size_t, size_t>> pairs;
  for (const auto& [text, s] : seen) {
    if (s.keyCount == 1 && s.copyCount == 1) pairs.emplace_back(s.keyIndex, s.copyIndex);
  }
  std::sort(pairs.begin(), pairs.end());
  // Longest increasing run of copy indices (patience sorting).
  std::vector<size_t> tails;  // index into pairs of the smallest tail of each length
  std::vector<size_t> before(pairs.size(), SIZE_MAX);
  for (size_t p = 0; p < pairs.size(); ++p) {
    auto pos = std::lower_bound(tails.begin(), tails.end(), pairs[p].second,
                                [&](size_t t, size_t v) { return pairs[t].second < v; });
    if (pos != tails.begin()) before[p] = *(pos - 1);
    if (pos == tails.end()) {
      tails.push_back(p);
    } else {
      *pos = p;
    }
  }
  std::vector<std::pair<size_t, size_t>> chain;
  for (size_t p = tails.empty() ? SIZE_MAX : tails.back(); p != SIZE_MAX; p = before[p]) {
    chain.push_back(pairs[p]);
  }
  std::reverse(chain.begin(), chain.end());
  return chain;
}

}  // namespace

std::vector<Column> alignCopy(std::u32string_view key, std::u32string_view copy) {
  const std::vector<Item> keyItems = itemsOf(key);
  const std::vector<Item> copyItems = itemsOf(copy);
  std::vector<Column> out;
  out.reserve(std::max(key.size(), copy.size()) + 16);
  size_t keyAt = 0, copyAt = 0;
  for (const auto& [ki, ci] : anchors(key, keyItems, copy, copyItems)) {
    const Item& a = keyItems[ki];
    const Item& b = copyItems[ci];
    alignStretch(key.substr(keyAt, a.begin - keyAt), copy.substr(copyAt, b.begin - copyAt), out);
    for (size_t i = a.begin; i < a.end; ++i) out.push_back({Mark::kRight, key[i], key[i]});
    keyAt = a.end;
    copyAt = b.end;
  }
  alignStretch(key.substr(keyAt), copy.substr(copyAt), out);
  return out;
}

}  // namespace kc
