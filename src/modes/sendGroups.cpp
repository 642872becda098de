#include "modes/sendGroups.h"
#include "core/refusal.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "modes/codeGroups.h"
#include "prosigns/prosignCodes.h"
#include "prosigns/prosignTable.h"
#include "util/utf8.h"

namespace kc {

namespace {

// The numbered groups, selected by the digits 1 to 9. Group 7 holds the
// prosigns as their one-character send codes.
constexpr std::u32string_view kSendGroups[] = {
    U"EIHMOST50",  U"ABDGJNUVWZ", U"12346789", U"FKLRPQXY", U"C.,/?",
    U"TAUV4E6BDN",  // the cut numbers for 0 to 9
    U"=+-ahksv",   U";:'\"",      U"()[]@",
};

// Items for prosigns typed in the learner's string lie beyond Unicode, out
// of reach of anything the learner can type: two per prosign, its angle and
// its caret form.
constexpr char32_t kTypedProsignItem = kFirstTypedProsignCode;

constexpr std::string_view kTooManyStrings =
    "\n Error: you can only have 1 string to the right of the option <-send=value>.\n";
constexpr std::string_view kNothingSelected =
    "\n Error: option <-send> must include at least one digit from 0-9.\n        Digit \"0\" is "
    "required, if it's the only digit and you are specifying\n        your own group list.\n"
    "        i.e. -send=0 \"QYX\" \n\n6 is for cut-numbers, 7 for ProSigns\n        groups can be "
    "combined: i.e. -send=2,5\n";

// The typed form of a prosign item: its angle or its caret form.
std::string_view typedForm(size_t index) {
  const ProsignRow& row = kProsigns[index / 2];
  return index % 2 == 0 ? row.angle : row.caret;
}

// The length of the prosign form `text` begins with (compared as upper
// case ASCII), with its item; 0 when it begins with none.
size_t typedProsignAt(std::u32string_view text, char32_t& item) {
  for (size_t index = 0; index < 2 * kProsignCount; ++index) {
    const std::string_view form = typedForm(index);
    if (text.size() < form.size()) continue;
    if (std::equal(form.begin(), form.end(), text.begin(),
                   [](char f, char32_t c) { return static_cast<char32_t>(f) == c; })) {
      item = kTypedProsignItem + static_cast<char32_t>(index);
      return form.size();
    }
  }
  return 0;
}

// The learner's string as items: upper-cased, each prosign text one item,
// written as typed, so that the pool counts it as one character and the
// learner sees the prosign, never a code character that reads like
// punctuation. A slashed zero is the digit zero. White space separates what
// the learner typed and is not a character to send.
void appendOwnItems(std::string_view own, SendPool& items) {
  const std::u32string text = decodeUtf8(toUpper(own));
  const std::u32string slashedZero = decodeUtf8(kSlashedZero);
  const std::u32string_view rest(text);
  size_t i = 0;
  while (i < rest.size()) {
    const std::u32string_view here = rest.substr(i);
    char32_t item = 0;
    if (const size_t length = typedProsignAt(here, item)) {
      items.push_back(item);
      i += length;
      continue;
    }
    if (here.starts_with(slashedZero)) {
      items.push_back(static_cast<char32_t>(kZeroCode));
    } else if (!isSpace(here[0])) {
      items.push_back(here[0]);
    }
    ++i;
  }
}

void appendItemText(char32_t item, std::string& out) {
  const auto typed = item - kTypedProsignItem;
  if (item >= kTypedProsignItem && typed < 2 * kProsignCount) {
    out += typedForm(typed);
    return;
  }
  if (const ProsignRow* row = prosignBySendCode(item)) {
    out += row->angle;
    return;
  }
  appendUtf8(out, item);
}

}  // namespace

SendPool buildSendSlice(const Settings& s, const std::vector<std::string>& remaining) {
  if (remaining.size() > 1) refuse(kExitFailure, std::string(kTooManyStrings));
  SendPool items;
  for (char digit = '1'; digit <= '9'; ++digit) {
    if (s.send.find(digit) == std::string::npos) continue;
    const std::u32string_view group = kSendGroups[digit - '1'];
    items.insert(items.end(), group.begin(), group.end());
  }
  if (!remaining.empty()) appendOwnItems(remaining[0], items);
  if (items.empty()) refuse(kExitFailure, std::string(kNothingSelected));

  const int64_t wanted = s.num * s.cgLenMax;
  SendPool pool;
  pool.reserve(static_cast<size_t>(std::max<int64_t>(wanted, 0)) + items.size());
  do {
    pool.insert(pool.end(), items.begin(), items.end());
  } while (static_cast<int64_t>(pool.size()) < wanted);
  return pool;
}

std::string makeSingleSendGroup(const Settings& s, Rng& rng, SendPool& pool) {
  int64_t length = s.cgLenMin;
  if (s.cgLenMin != s.cgLenMax && s.headCopy == 0)
    length = s.cgLenMin + rng.rand(s.cgLenMax - s.cgLenMin + 1);
  // The pool holds num × cgLenMax items, so it lasts for every group.
  length = std::min(length, static_cast<int64_t>(pool.size()));
  std::string group;
  for (int64_t i = 0; i < length; ++i) appendItemText(getRandomChar(rng, pool), group);
  return group;
}

std::string doSendOpts(const Settings& s, const Lists& lists, Random& random,
                       Console& /*console*/) {
  SendPool pool = buildSendSlice(s, lists.remaining);
  std::string text;
  for (int64_t g = 0; g < s.num; ++g) {
    text += makeSingleSendGroup(s, random.rng, pool);
    text.push_back(' ');
  }
  return text;
}

}  // namespace kc
