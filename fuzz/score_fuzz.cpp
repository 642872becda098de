// Scoring a copy: arbitrary bytes as key and copy (parted by the first NUL
// byte) through symbol reading, alignment and the report; the first byte
// picks the report's width, colour and lesson. Beyond crashes and sanitizer
// reports, it traps when a symbol of the key or the copy is lost or counted
// twice by the alignment, when the counts disagree with the columns, when
// the accuracy leaves 0 to 100 %, or when a row of the aligned key and copy
// is wider than the width given.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzzChecks.h"
#include "score/scoreReport.h"
#include "score/symbols.h"

namespace {

// The key or the copy again, from the side of the columns that holds it:
// every symbol and every gap must stand there once, in order.
std::u32string side(const std::vector<kc::Column>& columns, bool key) {
  std::u32string out;
  for (const kc::Column& c : columns) {
    const char32_t s = key ? c.key : c.copy;
    if (s != 0) out.push_back(s);
  }
  return out;
}

// Each mark must agree with what its column holds.
void checkColumn(const kc::Column& c) {
  using kc::Mark;
  const bool keyChar = c.key != 0 && c.key != kc::kGap;
  const bool copyChar = c.copy != 0 && c.copy != kc::kGap;
  switch (c.mark) {
    case Mark::kRight:
      KC_CHECK(keyChar && c.copy == c.key);
      break;
    case Mark::kWrong:
      KC_CHECK(keyChar && copyChar && c.copy != c.key);
      break;
    case Mark::kSwapped:
      KC_CHECK(keyChar && copyChar);
      break;
    case Mark::kMissing:
      KC_CHECK(keyChar && c.copy == 0);
      break;
    case Mark::kExtra:
      KC_CHECK(c.key == 0 && copyChar);
      break;
    case Mark::kGap:
      KC_CHECK(c.key == kc::kGap && c.copy == kc::kGap);
      break;
    case Mark::kGapMissing:
      KC_CHECK(c.key == kc::kGap && c.copy == 0);
      break;
    case Mark::kGapExtra:
      KC_CHECK(c.key == 0 && c.copy == kc::kGap);
      break;
  }
}

void checkCounts(const kc::Score& s, std::u32string_view key) {
  int sent = 0, right = 0, extra = 0;
  for (const kc::Column& c : s.columns) {
    checkColumn(c);
    sent += c.key != 0 && c.key != kc::kGap;
    right += c.mark == kc::Mark::kRight;
    extra += c.mark == kc::Mark::kExtra;
  }
  KC_CHECK(s.sent == sent && s.right == right && s.extra == extra);
  KC_CHECK(static_cast<size_t>(sent) ==
           key.size() - static_cast<size_t>(std::count(key.begin(), key.end(), kc::kGap)));
  // Per character: every one sent is right, taken for another, missed or
  // swapped, once.
  int tallied = 0, talliedRight = 0;
  for (const kc::CharTally& t : s.chars) {
    int taken = 0;
    for (const auto& [as, n] : t.takenFor) taken += n;
    KC_CHECK(t.right + taken + t.missed + t.swapped == t.sent);
    tallied += t.sent;
    talliedRight += t.right;
  }
  KC_CHECK(tallied == s.sent && talliedRight == s.right);
  // "99.9 %": the accuracy shown, within 0 to 100.
  const std::string percent = kc::percentText(s.right, s.sent);
  const double shown = std::stod(percent);
  KC_CHECK(shown >= 0 && shown <= 100 && percent.ends_with(" %"));
}

// Columns of a report line: one per code point, colour escapes taking none
// (a prosign's "<BT>" takes four, as the report lays it out).
size_t columnsOf(std::string_view line) {
  size_t n = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\x1b') {
      while (i < line.size() && line[i] != 'm') ++i;
      continue;
    }
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++n;
  }
  return n;
}

// The rows of the aligned key and copy stand between the first line and
// the totals; none may be wider than the width (at least 20 columns).
void checkWidth(const std::string& report, int width) {
  const size_t limit = static_cast<size_t>(std::max(width, 20));
  size_t at = report.find('\n') + 1;
  while (at < report.size() && report.compare(at, 7, "Right: ") != 0) {
    const size_t end = report.find('\n', at);
    KC_CHECK(end != std::string::npos);
    KC_CHECK(columnsOf(std::string_view(report).substr(at, end - at)) <= limit);
    at = end + 1;
  }
  KC_CHECK(at < report.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t pick = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t nul = text.find('\0');
  const std::string_view keyText = text.substr(0, nul);
  const std::string_view copyText = nul == std::string_view::npos ? "" : text.substr(nul + 1);
  std::u32string key, copy;
  if (!kc::fuzz::ranWithoutRefusal([&] {
        key = kc::toSymbols(keyText, "key", (pick & 1) != 0);
        copy = kc::toSymbols(copyText, "copy");
      }))
    return 0;
  if (key.empty()) return 0;  // refused before scoring: nothing was sent
  const kc::Score s = kc::scoreCopy(key, copy);
  KC_CHECK(side(s.columns, true) == key);
  KC_CHECK(side(s.columns, false) == copy);
  checkCounts(s, key);
  kc::ReportStyle style;
  style.colour = (pick & 2) != 0;
  style.width = (pick >> 3) * 4;  // 0 to 124 columns
  const kc::LessonContext lesson =
      (pick & 4) != 0 ? kc::lessonContext("5", 0, 4, U"KMURESNAPTLWI.JZ=FOY,VG5/Q92H38B?47C1D60X")
                      : kc::LessonContext{};
  checkWidth(kc::formatReport(s, lesson, style), style.width);
  return 0;
}
