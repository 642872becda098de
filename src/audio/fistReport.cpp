/*
 * Measures a decoded sending's timing in dots and turns it into the fist report and its text.
 * measure walks every mark of every character, dividing each length by the local dot, and tallies
 * dots, dashes and gaps both overall and for each character text. nameFurthestOff ranks the
 * per-character means against 3 and 1 dots, and adviceFor picks the single worst fault. fistReport
 * runs these in that order, adds the two speeds and, when a key is given, the alignment;
 * fistReportText lays out the result.
 */
#include "audio/fistReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "audio/fistAlign.h"

namespace kc {
namespace {

// Characters whose timing is at least this far off are named.
constexpr double kNamedOffDots = 0.3;
constexpr size_t kNamedCount = 3;

class Tally {
 public:
  void add(double x) { values_.push_back(x); }
  // The spread is the population deviation, divided by the count: for the values 2 and 4 the mean
  // is 3 and the spread 1.
  Spread spread() const {
    Spread s;
    s.count = values_.size();
    if (values_.empty()) return s;
    for (const double x : values_) s.mean += x;
    s.mean /= static_cast<double>(values_.size());
    for (const double x : values_) s.spread += (x - s.mean) * (x - s.mean);
    s.spread = std::sqrt(s.spread / static_cast<double>(values_.size()));
    return s;
  }

 private:
  std::vector<double> values_;
};

std::string dots(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", x);
  return text;
}

// Per character, the mean of its dashes, its dots and its inside gaps.
struct CharacterTiming {
  Tally dash, dot, inside;
};

void measure(const Decoding& d, FistReport& r, std::map<std::string, CharacterTiming>& byText) {
  Tally dot, dash, inside, character, word;
  for (size_t c = 0; c < d.characters.size(); ++c) {
    const DecodedCharacter& ch = d.characters[c];
    // The entry is created the first time a text is seen, so every decoded text gets timings.
    CharacterTiming& own = byText[ch.text];
    // The marks firstMark through lastMark, inclusive, belong to this character, and the code's
    // letter at i - firstMark says whether mark i is a dash.
    for (size_t i = ch.firstMark; i <= ch.lastMark; ++i) {
      const double unit = d.timings[i].dot;
      const double length = (d.marks[i].end - d.marks[i].start) / unit;
      const bool isDash = ch.code[i - ch.firstMark] == '-';
      (isDash ? dash : dot).add(length);
      (isDash ? own.dash : own.dot).add(length);
      if (i == ch.lastMark) continue;
      // Each gap is measured in the dot of the mark before it.
      const double gap = (d.marks[i + 1].start - d.marks[i].end) / unit;
      inside.add(gap);
      own.inside.add(gap);
    }
    // The last character has no following gap; every other gap is filed as a word or a character
    // gap by the next character's wordBefore flag.
    if (c + 1 < d.characters.size()) {
      const size_t last = ch.lastMark;
      const double gap = (d.marks[last + 1].start - d.marks[last].end) / d.timings[last].dot;
      (d.characters[c + 1].wordBefore ? word : character).add(gap);
    }
  }
  r.dot = dot.spread();
  r.dash = dash.spread();
  r.inside = inside.spread();
  r.character = character.spread();
  r.word = word.spread();
}

void nameFurthestOff(std::map<std::string, CharacterTiming>& byText, FistReport& r) {
  struct Off {
    double by;
    std::string text;
  };
  std::vector<Off> offs;
  for (const auto& [text, t] : byText) {
    if (text == "*") continue;
    const struct {
      const Tally& tally;
      double standard;
      const char* what;
    } parts[] = {{t.dash, 3, "your dash in "},
                 {t.dot, 1, "your dot in "},
                 {t.inside, 1, "your gap inside "}};
    for (const auto& part : parts) {
      const Spread s = part.tally.spread();
      // A part is named only when its mean is at least 0.3 dots off its standard: a dash averaging
      // 3.2 is passed over, while one averaging 3.4 is named with a distance of 0.4.
      if (s.count == 0 || std::abs(s.mean - part.standard) < kNamedOffDots) continue;
      offs.push_back(
          {std::abs(s.mean - part.standard), part.what + text + " is " + dots(s.mean) + " dots"});
    }
  }
  // A stable sort keeps the map's key order among equal distances, with dash before dot before gap
  // within a character, and at most three entries are kept.
  std::stable_sort(offs.begin(), offs.end(),
                   [](const Off& a, const Off& b) { return a.by > b.by; });
  for (size_t i = 0; i < offs.size() && i < kNamedCount; ++i) r.furthestOff.push_back(offs[i].text);
}

// The one thing to change first: the part furthest from the standard,
// measured against how far a good hand may stray in it.
std::string adviceFor(const FistReport& r) {
  struct Fault {
    double badness;
    std::string sentence;
  };
  std::vector<Fault> faults;
  auto add = [&](const Spread& s, double standard, double leeway, const std::string& tooShort,
                 const std::string& tooLong) {
    if (s.count == 0) return;
    // Scaling by the leeway makes the parts comparable: a dash mean of 3.8 scores (3.8 - 3) / 0.4
    // = 2, while a word gap of 8 scores about 0.67 and is not a fault.
    const double off = (s.mean - standard) / leeway;
    if (std::abs(off) >= 1) {
      faults.push_back({std::abs(off), (off < 0 ? tooShort : tooLong) + " (yours average " +
                                           dots(s.mean) + " dots, " + dots(standard) +
                                           " is the standard)."});
    }
  };
  add(r.dash, 3, 0.4, "Hold your dashes longer", "Cut your dashes shorter");
  add(r.inside, 1, 0.3, "Leave a little more space between the dots and dashes of a character",
      "Close up the space between the dots and dashes of a character");
  add(r.character, 3, 0.6, "Leave more space between characters", "Close up your characters");
  add(r.word, 7, 1.5, "Leave more space between words", "Close up the space between words");
  // Spread is judged on its own scale: a dash spread of 0.6 gives 1.2, enough to compete with the
  // faults in the means.
  const double unevenness = std::max(r.dash.spread / 0.5, r.character.spread / 0.9);
  if (unevenness >= 1) {
    faults.push_back({unevenness,
                      "Keep your rhythm even: your dashes and the spaces between "
                      "characters vary more than a steady hand's."});
  }
  if (faults.empty())
    return "Your timing is close to the standard: keep it that steady as you speed up.";
  // The largest badness wins; on a tie max_element returns the first, so the order of the add
  // calls decides.
  return std::max_element(faults.begin(), faults.end(),
                          [](const Fault& a, const Fault& b) { return a.badness < b.badness; })
      ->sentence;
}

}  // namespace

FistReport fistReport(const Decoding& d, std::string_view key) {
  FistReport r;
  std::map<std::string, CharacterTiming> byText;
  measure(d, r, byText);
  double dotSum = 0;
  for (const LocalTiming& t : d.timings) dotSum += t.dot;
  // 1.2 over the mean dot in seconds is the PARIS speed, so a dot of 0.1 s gives 12 wpm; d.timings
  // must not be empty.
  r.wpm = 1.2 / (dotSum / static_cast<double>(d.timings.size()));
  // PARIS is 50 dots long with its word gap: the standard units keyed, over
  // the time they took.
  double units = 0;
  for (const DecodedCharacter& c : d.characters) {
    // Each dot counts 2 and each dash 4, its gap included, and each character then adds 2 more, or
    // 6 when it starts a word. For a lone E this gives 2 + 2 - 3 = 1 unit, the length of its one
    // mark.
    for (const char e : c.code) units += e == '-' ? 4 : 2;
    units += c.wordBefore ? 6 : 2;
  }
  // The time runs from the first mark to the end of the last: the gap after
  // the last character is not in it.
  units -= 3;
  // When the marks span no time, overallWpm stays 0.
  const double seconds = d.marks.back().end - d.marks.front().start;
  // Units over 50 gives PARIS words: 100 units in 12 s is 2 words in 0.2 minutes, or 10 wpm.
  if (seconds > 0) r.overallWpm = units / 50 / (seconds / 60);
  nameFurthestOff(byText, r);
  // Without a key, runTogether and splitApart stay empty.
  if (!key.empty()) alignWithKey(d, key, r);
  // The advice comes last because it reads the spreads that measure filled.
  r.advice = adviceFor(r);
  return r;
}

std::string fistReportText(const FistReport& r) {
  char speed[96];
  std::snprintf(speed, sizeof speed, "Speed: %.0f wpm in the characters, %.0f wpm overall.\n",
                r.wpm, r.overallWpm);
  std::string text = speed;
  auto line = [&](const char* what, const Spread& s, const char* standard) {
    // A part with no measurements gets no line; the dot has no line here at all.
    if (s.count == 0) return;
    text += std::string(what) + dots(s.mean) + " dots, spread " + dots(s.spread) + " (" + standard +
            ")\n";
  };
  line("Dash:                   ", r.dash, "3.0 is the standard");
  line("Gap inside characters:  ", r.inside, "1.0");
  line("Gap between characters: ", r.character, "3.0");
  line("Gap between words:      ", r.word, "7.0");
  for (const std::string& s : r.furthestOff) text += "Furthest off: " + s + ".\n";
  for (const std::string& s : r.runTogether) text += "Ran together: " + s + ".\n";
  for (const std::string& s : r.splitApart) text += "Came apart: " + s + ".\n";
  // The advice sentence is always the last line.
  return text + r.advice + "\n";
}

}  // namespace kc
