/*
 * Splits a text into its blank-separated items, finds where each item's last tone ends by walking
 * its KeySchedule from a running base, and joins items back together.
 */
#include "session/itemClock.h"

#include "util/utf8.h"

namespace kc {

std::vector<std::string> splitItems(std::string_view text) {
  std::vector<std::string> items;
  bool inItem = false;
  for (size_t i = 0; i < text.size();) {
    const size_t at = i;
    // decodeUtf8At moves i past one whole character; this is the loop's only step.
    const bool blank = isSpace(decodeUtf8At(text, i));
    // A new item starts only at a non-blank that follows a blank, so runs of blanks never make
    // empty items.
    if (!blank && !inItem) items.emplace_back();
    if (!blank) items.back().append(text.substr(at, i - at));
    inItem = !blank;
  }
  return items;
}

std::vector<KeyClock> itemEnds(const std::vector<std::string>& items) {
  std::vector<KeyClock> ends;
  KeyClock base;
  for (const std::string& item : items) {
    KeySchedule walk(item);
    ToneSpan span;
    KeyClock last;
    bool sounded = false;
    while (walk.next(span)) {
      last = span.end;
      sounded = true;
    }
    // An item without a tone (a pause) ends where it began.
    ends.push_back(sounded ? KeyClock{base.dots + last.dots, base.spacings + last.spacings,
                                      base.pauseMs + last.pauseMs}
                           : base);
    const KeyClock& whole = walk.end();
    // walk.end() covers the item's closing gap as well, so the next item's base starts after that
    // gap.
    base = {base.dots + whole.dots, base.spacings + whole.spacings, base.pauseMs + whole.pauseMs};
  }
  return ends;
}

std::string joinItems(const std::vector<std::string>& items, size_t from) {
  std::string text;
  for (size_t i = from; i < items.size(); ++i) {
    // Items are always parted by one space, whatever spacing the text had.
    if (i > from) text += ' ';
    text += items[i];
  }
  return text;
}

}  // namespace kc
