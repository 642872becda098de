/*
 * Reads and writes the live trainer's part of the progress file through ProgressStore's SQLite
 * handle. A name/value setting table holds the learner's place, each live session gets a
 * liveSession row linked to its scored session, and liveReaction rows hold milliseconds per
 * symbol. Every reader first checks the store's schema step, so a file older than kTrainerSchema
 * reads as a new learner with no live sessions instead of failing on missing tables.
 * recordLiveSession writes inside recordSession's callback, once the scored session has its id,
 * and trainerProgress builds report text from the three tables.
 */
#include "session/trainerStore.h"

#include <sqlite3.h>

#include <charconv>
#include <cstdio>

#include "score/storeSql.h"
#include "score/symbols.h"

namespace kc {

namespace {

std::optional<std::string> setting(ProgressStore& store, std::string_view name) {
  // An older schema has no setting table, so querying it would fail; returning none makes every
  // value fall back to its default.
  if (store.schema() < kTrainerSchema) return std::nullopt;
  Statement s(store.database(), "SELECT value FROM setting WHERE name = ?1", store.path());
  s.bind(1, name);
  // No row means the name was never stored.
  if (!s.step()) return std::nullopt;
  return s.text(0);
}

// A stored number, or none when it is missing or not a number (a file
// edited by hand is read as far as it makes sense).
std::optional<int64_t> number(ProgressStore& store, std::string_view name) {
  const std::optional<std::string> text = setting(store, name);
  if (!text) return std::nullopt;
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  // The whole text must parse: "12" gives 12, while "12x", "" or a number beyond int64_t give
  // none.
  if (ec != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return value;
}

void putSetting(ProgressStore& store, std::string_view name, const std::string& value) {
  Statement s(store.database(),
              "INSERT INTO setting (name, value) VALUES (?1, ?2) ON CONFLICT (name) DO UPDATE "
              "SET value = excluded.value",
              store.path());
  // The upsert makes a second write of the same name replace its value instead of failing on the
  // conflicting name.
  s.bind(1, name).bind(2, value).run();
}

}  // namespace

TrainerState readTrainerState(ProgressStore& store) {
  TrainerState state;
  // A stored lesson below kFirstLesson, such as 0 or 1, is ignored and the default is kept.
  if (const auto lesson = number(store, "lesson"); lesson && *lesson >= kFirstLesson)
    state.lesson = *lesson;
  // Any non-zero number counts as true; a missing or unparsable value means false.
  state.leanOnWeak = number(store, "leanOnWeak").value_or(0) != 0;
  state.wpm = number(store, "wpm");
  state.farnsworth = number(store, "farnsworth");
  return state;
}

bool lessonPractised(ProgressStore& store, const std::string& lesson) {
  if (store.schema() < kTrainerSchema) return false;
  Statement s(store.database(), "SELECT 1 FROM liveSession WHERE lesson = ?1 LIMIT 1",
              store.path());
  s.bind(1, lesson);
  return s.step();
}

int64_t recordLiveSession(ProgressStore& store, const SessionRecord& scored, const LiveRecord& live,
                          const TrainerState& next) {
  // The lambda receives the id of the scored session just written, so the liveSession row can
  // point at it.
  return store.recordSession(scored, [&](int64_t sessionId) {
    Statement add(store.database(),
                  "INSERT INTO liveSession (session, at, style, lesson, wpm, farnsworth, "
                  "seconds, passed) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                  store.path());
    add.bind(1, sessionId).bind(2, live.at).bind(3, live.style).bind(4, live.lesson);
    add.bind(5, live.wpm).bind(6, live.farnsworth).bind(7, live.seconds);
    add.bind(8, int64_t{live.passed ? 1 : 0}).run();
    // The id of the liveSession row just inserted, which every reaction row refers to.
    const int64_t liveId = sqlite3_last_insert_rowid(store.database());
    Statement reaction(store.database(),
                       "INSERT INTO liveReaction (liveSession, symbol, ms) VALUES (?1, ?2, ?3)",
                       store.path());
    for (const auto& [symbol, ms] : live.reactionsMs)
      reaction.bind(1, liveId).bind(2, symbolText(symbol, true)).bind(3, ms).run();
    putSetting(store, "lesson", std::to_string(next.lesson));
    putSetting(store, "leanOnWeak", next.leanOnWeak ? "1" : "0");
    // An absent speed writes nothing, so a value stored earlier stays in place.
    if (next.wpm) putSetting(store, "wpm", std::to_string(*next.wpm));
    if (next.farnsworth) putSetting(store, "farnsworth", std::to_string(*next.farnsworth));
  });
}

std::string trainerProgress(ProgressStore& store) {
  if (store.schema() < kTrainerSchema) return "";
  std::string text;
  {
    Statement days(store.database(),
                   "SELECT substr(at, 1, 10), sum(seconds) FROM liveSession GROUP BY 1 ORDER BY "
                   "1 DESC LIMIT 7",
                   store.path());
    std::string perDay;
    while (days.step()) {
      char minutes[32];
      // Seconds become minutes with one decimal: 90 seconds gives "1.5".
      std::snprintf(minutes, sizeof minutes, "%.1f", static_cast<double>(days.integer(1)) / 60);
      // The query groups by the first ten characters of at and returns the latest seven first, so
      // inserting each line at the front puts the oldest first.
      perDay.insert(
          0, std::string("  ").append(days.text(0)).append("  ").append(minutes).append(" min\n"));
    }
    // No row at all means no live session, and the whole trainer section is left out.
    if (perDay.empty()) return "";
    text += "\nLive practice: current lesson " + std::to_string(readTrainerState(store).lesson) +
            ".\nMinutes per day:\n" + perDay;
  }
  Statement trend(store.database(),
                  "SELECT s.correct, s.sent FROM liveSession l JOIN session s ON s.id = "
                  "l.session ORDER BY l.id DESC LIMIT 10",
                  store.path());
  std::string accuracy;
  while (trend.step()) {
    const int64_t sent = trend.integer(1);
    // Integer percent of correct over sent: 47 of 50 gives 94%. A session with nothing sent shows
    // "-".
    const std::string percent =
        sent > 0 ? std::to_string(trend.integer(0) * 100 / sent) + "%" : "-";
    // Rows come newest first. Inserting each at the front, with a space after it unless it is the
    // first, gives oldest first.
    accuracy.insert(0, accuracy.empty() ? percent : percent + " ");
  }
  text += "Accuracy, oldest first: " + accuracy + "\n";
  Statement slow(store.database(),
                 "SELECT symbol, CAST(avg(ms) AS INTEGER) FROM liveReaction GROUP BY symbol "
                 "ORDER BY avg(ms) DESC, symbol LIMIT 5",
                 store.path());
  std::string slowest;
  // Averages are truncated to whole milliseconds. Ties in average go in symbol order, and at most
  // five are listed.
  while (slow.step())
    slowest += (slowest.empty() ? "" : ", ") + slow.text(0) + " " +
               std::to_string(slow.integer(1)) + " ms";
  if (!slowest.empty()) text += "Slowest to recognise: " + slowest + "\n";
  return text;
}

}  // namespace kc
