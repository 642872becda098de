#include "score/progressView.h"

#include <algorithm>
#include <cstdio>

#include "score/symbols.h"

namespace kc {

namespace {

constexpr std::string_view kSpark[] = {"▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};

// The share right, as a fraction: equal shares give equal doubles, so the
// order of characters is the order of their exact shares.
double share(int64_t right, int64_t sent) {
  return sent > 0 ? static_cast<double>(right) / static_cast<double>(sent) : 0;
}

}  // namespace

std::string formatProgress(const std::vector<SessionLine>& sessions,
                           const std::vector<CharHistory>& chars, const std::string& lesson) {
  const std::string which = lesson.empty() ? "" : " for lesson " + lesson;
  if (sessions.empty()) {
    return "No scored copies yet" + which + ". Score one with: keyclacker -score=COPY -key=KEY\n";
  }
  std::string out = "Sessions" + which + ", oldest first:\n";
  out += "  Date and time        Lesson   WPM      Right  Accuracy\n";
  for (const SessionLine& s : sessions) {
    char line[160];
    const std::string right = std::to_string(s.right) + "/" + std::to_string(s.sent);
    std::snprintf(line, sizeof line, "  %-19s  %-7s %4s  %9s  %8s\n", s.at.c_str(),
                  s.lesson.empty() ? "-" : s.lesson.c_str(),
                  s.wpm ? std::to_string(*s.wpm).c_str() : "-", right.c_str(),
                  percentText(s.right, s.sent).c_str());
    out += line;
  }
  auto spark = [](int64_t right, int64_t sent) {
    const int64_t level = sent > 0 ? right * 7 / sent : 0;
    return std::string(kSpark[static_cast<size_t>(std::clamp<int64_t>(level, 0, 7))]);
  };
  const size_t trend = std::min<size_t>(sessions.size(), 40);
  out += "\nAccuracy of the last " + std::to_string(trend) + " session" + (trend == 1 ? "" : "s") +
         ": ";
  for (size_t i = sessions.size() - trend; i < sessions.size(); ++i) {
    out += spark(sessions[i].right, sessions[i].sent);
  }
  out += "\n";
  if (chars.empty()) return out;
  std::vector<const CharHistory*> order;
  for (const CharHistory& h : chars) order.push_back(&h);
  std::stable_sort(order.begin(), order.end(), [](const CharHistory* a, const CharHistory* b) {
    return share(a->right, a->sent) < share(b->right, b->sent);
  });
  out += "\nCharacters over their last sessions, weakest first (one bar per session):\n";
  for (const CharHistory* h : order) {
    std::string name = symbolText(h->symbol);
    name.append(6 - std::min<size_t>(symbolWidth(h->symbol), 5), ' ');
    std::string accuracy = percentText(h->right, h->sent);
    accuracy.insert(0, 8 - std::min<size_t>(accuracy.size(), 8), ' ');
    out += "  " + name + accuracy + "  ";
    for (const auto& [right, sent] : h->sessions) out += spark(right, sent);
    out += "\n";
  }
  return out;
}

}  // namespace kc
