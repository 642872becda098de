#include "score/scoreReport.h"

#include <algorithm>

#include "score/symbols.h"

namespace kc {

namespace {

constexpr std::string_view kRed = "\x1b[31m";
constexpr std::string_view kYellow = "\x1b[33m";
constexpr std::string_view kMagenta = "\x1b[35m";
constexpr std::string_view kBold = "\x1b[1m";
constexpr std::string_view kReset = "\x1b[0m";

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
    case Mark::kRight:
      break;
    case Mark::kWrong:
      cell.mark = 'x', cell.colour = kRed;
      break;
    case Mark::kMissing:
      cell.mark = '-', cell.colour = kRed;
      break;
    case Mark::kExtra:
      cell.mark = '+', cell.colour = kYellow;
      break;
    case Mark::kSwapped:
      cell.mark = '~', cell.colour = kMagenta;
      break;
    case Mark::kGap:
      break;
    case Mark::kGapMissing:
      cell.mark = '-', cell.colour = kRed;
      break;
    case Mark::kGapExtra:
      cell.key = " ", cell.mark = '+';
      break;
  }
  return cell;
}

void pad(std::string& s, size_t have, size_t want) { s.append(want > have ? want - have : 0, ' '); }

void trimRight(std::string& s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
}

bool isGap(const Column& c) {
  return c.mark == Mark::kGap || c.mark == Mark::kGapMissing || c.mark == Mark::kGapExtra;
}

// A copy that leaves out a whole item shows a blank where its gap was: an
// underscore there would join the blanks of the lost item to its
// neighbour, as if the learner had run two items together. True for the
// columns whose copy cell is such a blank.
std::vector<bool> blankCopyCells(const std::vector<Column>& columns) {
  auto allMissing = [&](size_t from, size_t to) {
    for (size_t j = from; j < to; ++j)
      if (columns[j].mark != Mark::kMissing) return false;
    return from < to;
  };
  std::vector<bool> blank(columns.size());
  for (size_t i = 0, itemStart = 0; i < columns.size(); ++i) {
    if (!isGap(columns[i])) continue;
    size_t nextGap = i + 1;
    while (nextGap < columns.size() && !isGap(columns[nextGap])) ++nextGap;
    if (columns[i].mark == Mark::kGapMissing &&
        (allMissing(itemStart, i) || allMissing(i + 1, nextGap)))
      blank[i] = true;
    itemStart = i + 1;
  }
  return blank;
}

// The cells of the row that starts at column `at`: whole items (with the
// gap after each) while they fit in `width`. An item wider than a whole row
// (a copy far longer than its key has no gap in both to break at) is cut at
// its last gap on either side that fits, else where the row is full. Cells
// are made a row at a time: a copy far longer than its key would otherwise
// hold a hundred bytes of cell for every character.
std::vector<Cell> rowCells(const std::vector<Column>& columns, const std::vector<bool>& blankCopy,
                           size_t at, size_t width) {
  auto cellAt = [&](size_t i) {
    Cell cell = cellOf(columns[i]);
    if (blankCopy[i]) cell.copy = " ";
    return cell;
  };
  std::vector<Cell> cells;
  size_t end = at, used = 0;
  while (end < columns.size()) {
    const size_t kept = cells.size();
    size_t w = 0;
    bool last = false;
    for (size_t next = end; next < columns.size() && !last; ++next) {
      last = columns[next].mark == Mark::kGap;
      cells.push_back(cellAt(next));
      w += cells.back().width();
      if (used + w <= width) continue;
      if (used > 0) {
        cells.resize(kept);
        return cells;
      }
      size_t take = cells.size() - 1;
      for (size_t q = 0; q + 1 < cells.size(); ++q)
        if (isGap(columns[at + q])) take = q + 1;
      cells.resize(std::max<size_t>(take, 1));
      return cells;
    }
    end = at + cells.size(), used += w;
  }
  return cells;
}

// Writes one block: the key, copy and (plain, when anything is marked)
// mark rows of the cells for the columns from `at`.
void writeRow(const std::vector<Cell>& cells, const std::vector<Column>& columns, size_t at,
              const ReportStyle& style, std::string& out) {
  std::string key = "key   ", copy = "copy  ", marks = "      ";
  bool marked = false;
  for (size_t n = 0; n < cells.size(); ++n) {
    const Cell& c = cells[n];
    const Column& column = columns[at + n];
    const bool off = c.mark != ' ';
    const bool boldKey = style.colour && off && column.key != 0 && column.key != kGap;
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
}

// Writes the columns as blocks of key, copy and (plain) mark rows, broken
// between items so that a group is never split unless it is wider than a row.
void writeRows(const std::vector<Column>& columns, const ReportStyle& style, std::string& out) {
  const std::vector<bool> blankCopy = blankCopyCells(columns);
  const size_t width = static_cast<size_t>(std::max(style.width, 20)) - 6;
  for (size_t at = 0; at < columns.size();) {
    const std::vector<Cell> cells = rowCells(columns, blankCopy, at, width);
    writeRow(cells, columns, at, style, out);
    at += cells.size();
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

// " -wpm=20 -farnsworth=15"; the spacing only when it differs.
std::string speedOptions(std::optional<int64_t> wpm, std::optional<int64_t> farnsworth) {
  if (!wpm) return "";
  std::string out = " -wpm=" + std::to_string(*wpm);
  if (farnsworth && *farnsworth != *wpm) out += " -farnsworth=" + std::to_string(*farnsworth);
  return out;
}

void writeTotals(const Score& score, std::string& out) {
  out += "Right: " + std::to_string(score.right) + " of " + std::to_string(score.sent) +
         " characters sent (" + percentText(score.right, score.sent) + ")";
  if (score.extra > 0) {
    out += "; " + std::to_string(score.extra) + " extra character" + (score.extra == 1 ? "" : "s") +
           " copied";
  }
  const int wrong = score.sent - score.right - score.missing;
  out += ".\nAccuracy: 1 - (wrong + missing + extra) / sent = 1 - (" + std::to_string(wrong) +
         " + " + std::to_string(score.missing) + " + " + std::to_string(score.extra) + ") / " +
         std::to_string(score.sent) + " = " + percentText(creditedRight(score), score.sent) +
         ".\n\n";
}

void writeCharacters(const Score& score, std::string& out) {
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
}

// After the last lesson there is no character left to add: the speed is
// what grows, the spacing first (toward the character speed), by 2 wpm.
void writeSpeedAdvice(const LessonContext& lesson, std::string& out) {
  out += ". Lesson " + lesson.lesson + " holds every character of the lesson order: ";
  LessonContext faster = lesson;
  if (!lesson.wpm) {
    out += "raise the speed by 2 wpm (-wpm, or -farnsworth for the spacing).\n";
  } else if (lesson.farnsworth && *lesson.farnsworth < *lesson.wpm) {
    faster.farnsworth = std::min(*lesson.farnsworth + 2, *lesson.wpm);
    out += "close the spacing up by 2 wpm, toward the character speed.\n";
  } else {
    faster.wpm = *lesson.wpm + 2;
    faster.farnsworth = faster.wpm;
    out += "raise the speed by 2 wpm.\n";
  }
  out += "  " + drillCommand(faster, {}) + "\n";
}

void writeVerdict(const Score& score, const LessonContext& lesson, std::string& out) {
  const int64_t right = creditedRight(score);
  const std::string percent = percentText(right, score.sent);
  if (readyForNext(right, score.sent)) {
    out += "Verdict: " + percent + ", ready for the next lesson";
    if (!lesson.nextLesson.empty()) {
      out += ": lesson " + lesson.nextLesson + " adds " + symbolText(lesson.newChar) + ".\n";
      LessonContext next = lesson;
      next.lesson = lesson.nextLesson;
      out += "  " + drillCommand(next, std::u32string(1, lesson.newChar)) + "\n";
    } else if (!lesson.lesson.empty()) {
      writeSpeedAdvice(lesson, out);
    } else {
      out += ".\n";
    }
    return;
  }
  const std::u32string weak = weakChars(score);
  const std::string stay =
      lesson.lesson.empty() ? std::string("this lesson") : "lesson " + lesson.lesson;
  if (weak.empty()) {
    out += "Verdict: " + percent + ", under 90 %: stay with " + stay +
           "; every character sent was copied well, but the copy holds characters never sent: "
           "write down only what you hear.\n";
    return;
  }
  std::string names;
  for (size_t i = 0; i < weak.size(); ++i) {
    if (i > 0) names += i + 1 == weak.size() ? " and " : ", ";
    names += symbolText(weak[i]);
  }
  out += "Verdict: " + percent + ", under 90 %: ";
  if (lesson.lesson.empty()) {
    // Without the lesson a drill would cover every character of the order.
    out += "stay with " + stay + " and practise " + names +
           ".\n  Give the lesson with -lesson=N when you score, for the command that drills "
           "them.\n";
    return;
  }
  out +=
      "stay with " + stay + " and practise " + names + ":\n  " + drillCommand(lesson, weak) + "\n";
}

}  // namespace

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

std::string drillCommand(const LessonContext& lesson, std::u32string_view chars) {
  std::string command = "keyclacker " + (lesson.options.empty() ? "-codeGroups" : lesson.options);
  if (!lesson.lesson.empty()) command += " -lesson=" + lesson.lesson;
  command += speedOptions(lesson.wpm, lesson.farnsworth);
  if (chars.empty()) return command;
  std::string value;
  for (char32_t c : chars) value += symbolText(c, true);
  const bool plain = std::all_of(value.begin(), value.end(), [](char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '=' ||
           ch == '.' || ch == ',' || ch == '/' || ch == '+' || ch == ':';
  });
  return command + " " + (plain ? "-must=" + value : "'-must=" + value + "'");
}

std::string formatReport(const Score& score, const LessonContext& lesson,
                         const ReportStyle& style) {
  std::string out;
  out += style.colour ? "Key and copy, item by item:\n\n"
                      : "Key and copy, item by item (x wrong, - missing, + extra, ~ swapped):\n\n";
  writeRows(score.columns, style, out);
  writeTotals(score, out);
  writeCharacters(score, out);
  if (!score.confusions.empty()) {
    out += "Most frequent slips:\n";
    for (size_t i = 0; i < score.confusions.size() && i < style.slips; ++i) {
      out += "  " + slipText(score.confusions[i]) + "\n";
    }
    out += "\n";
  }
  if (style.verdict) writeVerdict(score, lesson, out);
  return out;
}

}  // namespace kc
