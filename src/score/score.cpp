#include "score/score.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "score/symbols.h"

namespace kc {

namespace {

constexpr std::string_view kRed = "\x1b[31m";
constexpr std::string_view kYellow = "\x1b[33m";
constexpr std::string_view kMagenta = "\x1b[35m";
constexpr std::string_view kBold = "\x1b[1m";
constexpr std::string_view kReset = "\x1b[0m";
constexpr size_t kMaxWeak = 4;

std::string timesText(int n) {
  if (n == 1) return "once";
  if (n == 2) return "twice";
  return std::to_string(n) + " times";
}

// Orders tallies worst first: lower share right, then more often sent.
bool worse(const CharTally& a, const CharTally& b) {
  const int64_t lhs = int64_t{a.right} * b.sent;
  const int64_t rhs = int64_t{b.right} * a.sent;
  if (lhs != rhs) return lhs < rhs;
  if (a.sent != b.sent) return a.sent > b.sent;
  return a.symbol < b.symbol;
}

// One cell of the aligned rows: what each row shows and how it is marked.
struct Cell {
  std::string key, copy;
  size_t keyWidth, copyWidth;
  char mark;                // the plain mark under the cell
  std::string_view colour;  // for the copy row on a terminal
  size_t width() const { return std::max(keyWidth, copyWidth); }
};

Cell cellOf(const Column& c) {
  // "_" holds the place of a character one side lacks; a gap is a blank.
  auto text = [](char32_t s) {
    return s == 0 ? std::string("_") : s == kGap ? std::string(" ") : symbolText(s);
  };
  auto width = [](char32_t s) { return s == 0 || s == kGap ? size_t{1} : symbolWidth(s); };
  Cell cell{text(c.key), text(c.copy), width(c.key), width(c.copy), ' ', {}};
  switch (c.mark) {
    case Mark::right:
      break;
    case Mark::wrong:
      cell.mark = 'x', cell.colour = kRed;
      break;
    case Mark::missing:
      cell.mark = '-', cell.colour = kRed;
      break;
    case Mark::extra:
      cell.mark = '+', cell.colour = kYellow;
      break;
    case Mark::swapped:
      cell.mark = '~', cell.colour = kMagenta;
      break;
    case Mark::gap:
      break;
    case Mark::gapMissing:
      cell.mark = '-', cell.colour = kRed;
      break;
    case Mark::gapExtra:
      cell.key = " ", cell.mark = '+';
      break;
  }
  return cell;
}

void pad(std::string& s, size_t have, size_t want) { s.append(want > have ? want - have : 0, ' '); }

void trimRight(std::string& s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
}

// Writes the columns as blocks of key, copy and (plain) mark rows, broken
// between items so that a group is never split unless it is wider than a row.
void writeRows(const std::vector<Column>& columns, const ReportStyle& style, std::string& out) {
  // Cells are made a row at a time: a copy far longer than its key would
  // otherwise hold a hundred bytes of cell for every character.
  auto isGap = [&](size_t i) {
    const Mark m = columns[i].mark;
    return m == Mark::gap || m == Mark::gapMissing || m == Mark::gapExtra;
  };
  auto allMissing = [&](size_t from, size_t to) {
    for (size_t j = from; j < to; ++j)
      if (columns[j].mark != Mark::missing) return false;
    return from < to;
  };
  // A copy that leaves out a whole item shows a blank where its gap was: an
  // underscore there would join the blanks of the lost item to its
  // neighbour, as if the learner had run two items together.
  std::vector<bool> blankCopy(columns.size());
  for (size_t i = 0, itemStart = 0; i < columns.size(); ++i) {
    if (!isGap(i)) continue;
    size_t nextGap = i + 1;
    while (nextGap < columns.size() && !isGap(nextGap)) ++nextGap;
    if (columns[i].mark == Mark::gapMissing &&
        (allMissing(itemStart, i) || allMissing(i + 1, nextGap)))
      blankCopy[i] = true;
    itemStart = i + 1;
  }
  auto cellAt = [&](size_t i) {
    Cell cell = cellOf(columns[i]);
    if (blankCopy[i]) cell.copy = " ";
    return cell;
  };
  const size_t width = static_cast<size_t>(std::max(style.width, 20)) - 6;
  std::vector<Cell> cells;
  size_t at = 0;
  while (at < columns.size()) {
    // Take whole items (with the gap after each) while they fit.
    cells.clear();
    size_t end = at, used = 0;
    bool full = false;
    while (end < columns.size() && !full) {
      const size_t kept = cells.size();
      size_t next = end, w = 0;
      bool last = false;
      while (next < columns.size() && !last) {
        last = columns[next].mark == Mark::gap;
        cells.push_back(cellAt(next++));
        w += cells.back().width();
        if (used + w <= width) continue;
        if (used > 0) {
          cells.resize(kept);
          full = true;
          break;
        }
        // An item wider than a whole row (a copy far longer than its key
        // has no gap in both to break at): cut at its last gap on either
        // side that fits, else where the row is full.
        size_t take = cells.size() - 1;
        for (size_t q = 0; q + 1 < cells.size(); ++q)
          if (isGap(at + q)) take = q + 1;
        if (take == 0) take = 1;
        cells.resize(take);
        next = at + take;
        full = true;
        break;
      }
      if (full && cells.size() == kept) break;
      end = next, used += w;
    }
    std::string key = "key   ", copy = "copy  ", marks = "      ";
    bool marked = false;
    for (size_t i = at; i < end; ++i) {
      const Cell& c = cells[i - at];
      const bool off = c.mark != ' ';
      const bool boldKey = style.colour && off && columns[i].key != 0 && columns[i].key != kGap;
      if (boldKey) key += kBold;
      key += c.key;
      if (boldKey) key += kReset;
      pad(key, c.keyWidth, c.width());
      const bool tint = style.colour && !c.colour.empty();
      if (tint) copy += c.colour;
      copy += c.copy;
      if (tint) copy += kReset;
      pad(copy, c.copyWidth, c.width());
      marks.append(c.width(), c.mark);
      marked = marked || off;
    }
    trimRight(key);
    trimRight(copy);
    trimRight(marks);
    out += key + "\n" + copy + "\n";
    if (!style.colour && marked) out += marks + "\n";
    out += "\n";
    at = end;
  }
}

std::string symbolCell(char32_t s, size_t width) {
  std::string text = symbolText(s);
  pad(text, symbolWidth(s), width);
  return text;
}

std::string rightAligned(const std::string& s, size_t width) {
  return std::string(width > s.size() ? width - s.size() : 0, ' ') + s;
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
    if (c.key != 0 && c.key != kGap) {
      CharTally& t = tallies[c.key];
      t.symbol = c.key;
      ++t.sent;
      ++score.sent;
    }
    switch (c.mark) {
      case Mark::right:
        ++tallies[c.key].right, ++score.right;
        break;
      case Mark::wrong:
        ++takenFor[c.key][c.copy];
        ++slips[{Slip::copiedAs, c.key, c.copy}];
        break;
      case Mark::missing:
        ++tallies[c.key].missed;
        ++slips[{Slip::missed, c.key, 0}];
        break;
      case Mark::extra:
        ++score.extra;
        ++slips[{Slip::added, 0, c.copy}];
        break;
      case Mark::swapped:
        ++tallies[c.key].swapped;
        // The two columns of a swap come together; count the pair once.
        if (i + 1 < cols.size() && cols[i + 1].mark == Mark::swapped && cols[i + 1].copy == c.key) {
          ++slips[{Slip::swapped, c.key, c.copy}];
          const Column& second = cols[++i];
          CharTally& t = tallies[second.key];
          t.symbol = second.key;
          ++t.sent, ++t.swapped, ++score.sent;
        }
        break;
      case Mark::gap:
      case Mark::gapMissing:
      case Mark::gapExtra:
        break;
    }
  }
  for (auto& [symbol, t] : tallies) {
    for (const auto& [as, n] : takenFor[symbol]) t.takenFor.emplace_back(as, n);
    std::stable_sort(t.takenFor.begin(), t.takenFor.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    score.chars.push_back(t);
  }
  std::sort(score.chars.begin(), score.chars.end(), worse);
  for (const auto& [what, n] : slips) {
    score.confusions.push_back({std::get<0>(what), std::get<1>(what), std::get<2>(what), n});
  }
  std::stable_sort(score.confusions.begin(), score.confusions.end(),
                   [](const Confusion& a, const Confusion& b) { return a.count > b.count; });
  return score;
}

bool readyForNext(int64_t right, int64_t sent) { return right * 10 >= sent * 9; }

std::string percentText(int64_t right, int64_t sent) {
  if (sent <= 0) return "0.0 %";
  const int64_t tenths = right * 1000 / sent;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " %";
}

LessonContext lessonContext(std::string_view lesson, int64_t lessonMin, int64_t lessonMax,
                            std::u32string_view lessonOrder) {
  LessonContext context;
  context.lesson = std::string(lesson);
  const bool range = lesson.find(':') != std::string_view::npos;
  const auto next = static_cast<size_t>(lessonMax + 1);
  // Lessons "0" and "1" already hold the whole order.
  const bool whole = !range && lessonMin == 0 && next >= lessonOrder.size();
  if (lessonMax < 0 || whole || next >= lessonOrder.size()) return context;
  context.nextLesson =
      (range ? std::to_string(lessonMin + 1) + ":" : "") + std::to_string(next + 1);
  context.newChar = lessonOrder[next];
  return context;
}

std::u32string weakChars(const Score& score) {
  std::u32string weak;
  for (const CharTally& t : score.chars) {
    if (weak.size() == kMaxWeak) break;
    if (!readyForNext(t.right, t.sent)) weak.push_back(t.symbol);
  }
  return weak;
}

std::string drillCommand(const LessonContext& lesson, std::u32string_view chars) {
  std::string command = "keyclacker -codeGroups";
  if (!lesson.lesson.empty()) command += " -lesson=" + lesson.lesson;
  if (chars.empty()) return command;
  std::string value;
  for (char32_t c : chars) value += symbolText(c, true);
  const bool plain = std::all_of(value.begin(), value.end(), [](char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '=' ||
           ch == '.' || ch == ',' || ch == '/' || ch == '+' || ch == ':';
  });
  return command + " " + (plain ? "-must=" + value : "'-must=" + value + "'");
}

std::string slipText(const Confusion& c) {
  const std::string sent = c.sent == 0 ? "" : symbolText(c.sent);
  const std::string other = c.other == 0 ? "" : symbolText(c.other);
  switch (c.slip) {
    case Slip::copiedAs:
      return sent + " was copied as " + other + " " + timesText(c.count);
    case Slip::missed:
      return sent + " was missed " + timesText(c.count);
    case Slip::added:
      return "an extra " + other + " was copied " + timesText(c.count);
    case Slip::swapped:
      return sent + " and " + other + " were swapped " + timesText(c.count);
  }
  return {};
}

std::string formatReport(const Score& score, const LessonContext& lesson,
                         const ReportStyle& style) {
  std::string out;
  out += style.colour ? "Key and copy, item by item:\n\n"
                      : "Key and copy, item by item (x wrong, - missing, + extra, ~ swapped):\n\n";
  writeRows(score.columns, style, out);

  out += "Right: " + std::to_string(score.right) + " of " + std::to_string(score.sent) +
         " characters sent (" + percentText(score.right, score.sent) + ")";
  if (score.extra > 0) {
    out += "; " + std::to_string(score.extra) + " extra character" + (score.extra == 1 ? "" : "s") +
           " copied";
  }
  out += ".\n\n";

  out += "Character  Sent  Right  Accuracy  Taken for\n";
  for (const CharTally& t : score.chars) {
    std::string line = symbolCell(t.symbol, 9) + rightAligned(std::to_string(t.sent), 6) +
                       rightAligned(std::to_string(t.right), 7) +
                       rightAligned(percentText(t.right, t.sent), 10);
    std::string taken;
    auto add = [&](const std::string& what, int n) {
      if (n == 0) return;
      taken += (taken.empty() ? "" : ", ") + what + " " + std::to_string(n);
    };
    for (const auto& [as, n] : t.takenFor) add(symbolText(as), n);
    add("missed", t.missed);
    add("swapped", t.swapped);
    if (!taken.empty()) line += "  " + taken;
    out += line + "\n";
  }
  out += "\n";

  if (!score.confusions.empty()) {
    out += "Most frequent slips:\n";
    for (size_t i = 0; i < score.confusions.size() && i < style.slips; ++i) {
      out += "  " + slipText(score.confusions[i]) + "\n";
    }
    out += "\n";
  }

  const std::string percent = percentText(score.right, score.sent);
  if (readyForNext(score.right, score.sent)) {
    out += "Verdict: " + percent + ", ready for the next lesson";
    if (!lesson.nextLesson.empty()) {
      out += ": lesson " + lesson.nextLesson + " adds " + symbolText(lesson.newChar) + ".\n";
      LessonContext next{lesson.nextLesson, {}, 0};
      out += "  " + drillCommand(next, {}) + "\n";
    } else if (!lesson.lesson.empty()) {
      out += ". Lesson " + lesson.lesson + " holds every character of the lesson order.\n";
    } else {
      out += ".\n";
    }
  } else {
    const std::u32string weak = weakChars(score);
    std::string names;
    for (size_t i = 0; i < weak.size(); ++i) {
      if (i > 0) names += i + 1 == weak.size() ? " and " : ", ";
      names += symbolText(weak[i]);
    }
    out += "Verdict: " + percent + ", under 90 %: stay with ";
    out += lesson.lesson.empty() ? std::string("this lesson") : "lesson " + lesson.lesson;
    out += " and practise " + names + ":\n  " + drillCommand(lesson, weak) + "\n";
  }
  return out;
}

}  // namespace kc
