#include "shaping/groupDrawer.h"

#include "core/exitCodes.h"
#include "core/refusal.h"
#include "shaping/delimiters.h"
#include "util/utf8.h"

namespace kc {

Pool buildCharSlice(const Settings& s, const Lists& lists, Rng& walk) {
  int64_t n = 0;
  if (s.mixedMode == 0) {
    n = s.num * s.cgLenMax;
  } else {
    int64_t b = s.num / s.mixedMode;
    if (b <= 0) b = 1;
    n = s.cgLenMax * b;
  }
  Pool base(lists.cgChars.begin(), lists.cgChars.end());
  for (const auto* entry : randomOrder(lists.prosignCodeOf, walk)) base.push_back(entry->second);
  if (base.empty()) refuse(kExitEmptyPool, "code error codeGroups\n");
  const auto size = static_cast<int64_t>(base.size());
  if (n <= size) return base;
  Pool pool;
  pool.reserve(static_cast<size_t>(n));
  for (int64_t i = 0; i < n / size; ++i) pool.insert(pool.end(), base.begin(), base.end());
  pool.insert(pool.end(), base.begin(), base.begin() + (n % size));
  return pool;
}

char32_t getRandomChar(Rng& rng, Pool& pool) {
  const auto i = static_cast<size_t>(rng.rand(static_cast<int64_t>(pool.size())));
  const char32_t c = pool[i];
  pool[i] = pool.back();
  pool.pop_back();
  return c;
}

Group GroupDrawer::draw(Rng& rng) {
  const Settings& s = s_;
  int64_t length = 0;
  if (s.headCopy == 0 && s.cgLenMin != s.cgLenMax) {
    length = s.cgLenMin + rng.rand(s.cgLenMax - s.cgLenMin + 1);
  } else {
    length = s.cgLenMin + headCopyCount_;
  }
  const auto available = static_cast<int64_t>(pool_.size());
  if (available < length) length = available - 1;
  // Each draw takes the entry at a random place of the live part and moves
  // the live part's last entry there. A pool that keeps its length keeps
  // those moves: the entries past the live part stay as they are, so what
  // was moved now stands twice, and later groups draw from that mix.
  size_t live = pool_.size();
  Group group;
  for (int64_t i = 0; i < length; ++i) {
    const auto at = static_cast<size_t>(rng.rand(static_cast<int64_t>(live)));
    group.drawn.push_back(pool_[at]);
    pool_[at] = pool_[--live];
  }
  if (!keepLength_) pool_.resize(live);
  if (s.headCopy == 1) {
    if (headCopyCount_ + s.cgLenMin < s.cgLenMax) {
      ++headCopyCount_;
    } else {
      headCopyCount_ = 0;
      if (s.delimMin > 0 && (!s.random || rng.flipFlop())) {
        group.tail.push_back(' ');
        appendDelimitersFresh(s, rng, lists_.delimiterList, group.tail);
      }
    }
  }
  return group;
}

std::string GroupDrawer::text(const Group& group) const {
  std::string text;
  for (char32_t c : group.drawn) {
    const auto it = lists_.prosignOfCode.find(c);
    if (it != lists_.prosignOfCode.end() && !it->second.empty()) {
      text += it->second;
    } else {
      appendUtf8(text, c);
    }
  }
  text += group.tail;
  text.push_back(' ');
  return text;
}

}  // namespace kc
