/*
 * Turns history rows into the text report: a table of sessions, a bar line of accuracy for up to
 * the last 40 sessions, and then one line per character, weakest first, with one bar per session,
 * followed by the legend. formatSending builds a separate table for sending sessions with no
 * effective-speed column. Accuracy in both tables and the trend bars goes through
 * creditedRight(right, extra).
 */
#include "score/progressView.h"

#include <algorithm>
#include <cstdio>

#include "score/symbols.h"

namespace kc {

namespace {

// Eight bars for seven thresholds: the bar's index is the number of thresholds the accuracy
// reaches, from 0 to 7.
constexpr std::string_view kSpark[] = {"▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};
// The accuracy, in tenths of a percent, from which each bar above the
// lowest is drawn. Learners work between 80 and 100 %: the bars spread
// that part, and the pass mark (90 %) is where a bar starts, so a session
// that passed never shares its bar with one that did not.
constexpr int64_t kSparkFromTable[] = {700, 800, 850, 900, 930, 960, 1000};
constexpr std::string_view kSparkLegend =
    "Bars: ▁ under 70 %, ▂ 70 %, ▃ 80 %, ▄ 85 %, ▅ 90 % (the pass mark), ▆ 93 %, ▇ 96 %, "
    "█ 100 %.\n";

std::string spark(int64_t right, int64_t sent) {
  // Integer tenths: 27 right of 30 gives 900, which reaches 700, 800, 850 and 900, so it takes bar
  // 4, "▅". A session with nothing sent gets the lowest bar.
  const int64_t tenths = sent > 0 ? right * 1000 / sent : 0;
  size_t level = 0;
  for (int64_t from : kSparkFromTable) level += tenths >= from ? 1 : 0;
  return std::string(kSpark[level]);
}

// The share right, as a fraction: equal shares give equal doubles, so the
// order of characters is the order of their exact shares.
double share(int64_t right, int64_t sent) {
  return sent > 0 ? static_cast<double>(right) / static_cast<double>(sent) : 0;
}

// " for lesson 5", " for lessons 3 to 6", or nothing for every lesson.
std::string lessonWords(const std::string& lesson) {
  if (lesson.empty()) return "";
  const size_t colon = lesson.find(':');
  if (colon == std::string::npos) return " for lesson " + lesson;
  return " for lessons " + lesson.substr(0, colon) + " to " + lesson.substr(colon + 1);
}

std::string speedText(std::optional<int64_t> speed) {
  return speed ? std::to_string(*speed) : std::string("-");
}

void writeSessions(const std::vector<SessionLine>& sessions, std::string& out) {
  out += "  Date and time        Lesson   WPM  Eff.      Right  Accuracy\n";
  for (const SessionLine& s : sessions) {
    char line[200];
    const std::string right = std::to_string(s.right) + "/" + std::to_string(s.sent);
    // When no farnsworth speed was stored, the Eff. column shows the wpm itself.
    std::snprintf(line, sizeof line, "  %-19s  %-7s %4s  %4s  %9s  %8s\n", s.at.c_str(),
                  s.lesson.empty() ? "-" : s.lesson.c_str(), speedText(s.wpm).c_str(),
                  speedText(s.farnsworth ? s.farnsworth : s.wpm).c_str(), right.c_str(),
                  percentText(creditedRight(s.right, s.extra), s.sent).c_str());
    out += line;
  }
}

void writeCharacters(const std::vector<CharHistory>& chars, std::string& out) {
  std::vector<const CharHistory*> order;
  order.reserve(chars.size());
  for (const CharHistory& h : chars) order.push_back(&h);
  // The sort is stable, so characters with equal shares keep their input order, which is the
  // sorted order of their stored text.
  std::stable_sort(order.begin(), order.end(), [](const CharHistory* a, const CharHistory* b) {
    return share(a->right, a->sent) < share(b->right, b->sent);
  });
  out += "\nCharacters over their last sessions, weakest first (one bar per session):\n";
  for (const CharHistory* h : order) {
    std::string name = symbolText(h->symbol);
    // The name is padded to six columns with at least one space: a symbol one column wide gets
    // five spaces.
    name.append(6 - std::min<size_t>(symbolWidth(h->symbol), 5), ' ');
    std::string accuracy = percentText(h->right, h->sent);
    // The percentage is right-aligned in eight columns.
    accuracy.insert(0, 8 - std::min<size_t>(accuracy.size(), 8), ' ');
    out.append("  ").append(name).append(accuracy).append("  ");
    for (const auto& [right, sent] : h->sessions) out += spark(right, sent);
    out += "\n";
  }
}

}  // namespace

std::string formatProgress(const std::vector<SessionLine>& sessions,
                           const std::vector<CharHistory>& chars, const std::string& lesson) {
  const std::string which = lessonWords(lesson);
  if (sessions.empty()) {
    // With no sessions the report is only this hint, without the bars or the legend.
    return "No scored copies yet" + which + ". Score one with: keyclacker -score=COPY -key=KEY\n";
  }
  std::string out = "Sessions" + which + ", oldest first (Eff.: the effective speed):\n";
  writeSessions(sessions, out);
  const size_t trend = std::min<size_t>(sessions.size(), 40);
  out += "\nAccuracy of the last " + std::to_string(trend) + " session" + (trend == 1 ? "" : "s") +
         ": ";
  // trend is never more than the number of sessions, so the start index cannot wrap.
  for (size_t i = sessions.size() - trend; i < sessions.size(); ++i) {
    out += spark(creditedRight(sessions[i].right, sessions[i].extra), sessions[i].sent);
  }
  out += "\n";
  if (!chars.empty()) writeCharacters(chars, out);
  out += "\n";
  out += kSparkLegend;
  return out;
}

std::string formatSending(const std::vector<SessionLine>& sessions) {
  // An empty string lets a caller append this section unconditionally and get nothing when there
  // are no sending sessions.
  if (sessions.empty()) return "";
  std::string out =
      "\nSending (recordings of your keying scored against their key), oldest first:\n"
      "  Date and time        Lesson   WPM      Right  Accuracy\n";
  for (const SessionLine& s : sessions) {
    char line[200];
    const std::string right = std::to_string(s.right) + "/" + std::to_string(s.sent);
    std::snprintf(line, sizeof line, "  %-19s  %-7s %4s  %9s  %8s\n", s.at.c_str(),
                  s.lesson.empty() ? "-" : s.lesson.c_str(), speedText(s.wpm).c_str(),
                  right.c_str(), percentText(creditedRight(s.right, s.extra), s.sent).c_str());
    out += line;
  }
  return out;
}

}  // namespace kc
