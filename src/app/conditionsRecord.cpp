/*
 * Turns the run's settings into band conditions and keeps them in the progress file beside the
 * practice text. The text from conditionsSummary is both what is stored and the test for whether
 * there are any conditions. recordConditions writes it with the signal-to-noise ratio under the
 * practice hash, and conditionsReport joins those rows with the scored sessions.
 */
#include "app/conditionsRecord.h"

#include <cstdio>
#include <vector>

#include "audio/conditionsOptions.h"
#include "modes/callSign.h"
#include "score/score.h"
#include "score/storeSql.h"

namespace kc {
namespace {

// The first schema that holds the conditions table.
constexpr int kConditionsSchema = 3;

// A value as short as it reads: 6, 0.3, -2.5.
std::string number(double value) {
  // %g keeps at most six significant digits and drops trailing zeros, so 0.30 reads "0.3"; any
  // double fits in 32 characters.
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

Conditions runConditions(const Settings& s) {
  Conditions conditions = conditionsOf(s);
  conditions.callSign = makeCallSign;
  return conditions;
}

std::string conditionsSummary(const Conditions& c) {
  std::vector<std::string> parts;
  if (c.snrDb) parts.push_back("snr " + number(*c.snrDb) + " dB in " + number(c.bandwidth) + " Hz");
  if (c.fadeDepthDb > 0) {
    parts.push_back("qsb " + number(c.fadeDepthDb) + " dB at " + number(c.fadeRateHz) + "/s");
  }
  if (c.stations > 0) parts.push_back("qrm " + std::to_string(c.stations));
  if (c.crashesPerMinute > 0) parts.push_back("qrn " + number(c.crashesPerMinute) + "/min");
  if (c.fistPercent > 0) parts.push_back("fist " + number(c.fistPercent) + "%");
  if (c.wpmSpreadPercent > 0) parts.push_back("wpmSpread " + number(c.wpmSpreadPercent) + "%");
  if (c.toneSpreadHz > 0) parts.push_back("toneSpread " + number(c.toneSpreadHz) + " Hz");
  std::string summary;
  // The separator goes only between parts, since the summary is still empty when the first part is
  // added.
  for (const std::string& part : parts) summary += (summary.empty() ? "" : ", ") + part;
  return summary;
}

void recordConditions(ProgressStore& store, const std::string& practiceHash,
                      const Conditions& conditions) {
  const std::string summary = conditionsSummary(conditions);
  // With no condition set, no row is written and any earlier row for this hash stays as it was.
  if (summary.empty()) return;
  Statement s(store.database(),
              "INSERT INTO conditions (practice, snrDb, summary) VALUES (?1, ?2, ?3) ON CONFLICT "
              "(practice) DO UPDATE SET snrDb = excluded.snrDb, summary = excluded.summary",
              store.path());
  s.bind(1, practiceHash);
  // Bound as text, stored as a number by the column's REAL affinity.
  if (conditions.snrDb) {
    s.bind(2, number(*conditions.snrDb));
  } else {
    // With no SNR the second value is bound empty, and the report's ORDER BY puts such rows after
    // every row that has one.
    s.bind(2, std::optional<int64_t>{});
  }
  s.bind(3, summary).run();
}

std::string conditionsReport(const std::string& path, const LessonFilter& lessons) {
  auto store = ProgressStore::openForReading(path);
  // An older schema has no conditions table to query.
  if (!store || store->schema() < kConditionsSchema) return "";
  Statement s(store->database(),
              // Copies only: a recording of the learner's own sending of a text
              // keyed under conditions was never heard through them.
              "SELECT s.at, s.sent, s.correct, c.summary FROM session s JOIN conditions c ON "
              "c.practice = s.keyHash WHERE " +
                  sessionKindSql(store->schema(), false) + " AND (?1 = 0 OR " +
                  std::string(kSessionLessonSql) +
                  " BETWEEN ?1 AND ?2) ORDER BY c.snrDb IS NULL, c.snrDb DESC, s.id",
              store->path());
  // A filter whose from is 0 takes every lesson through the "?1 = 0" test.
  s.bind(1, lessons.from).bind(2, lessons.to);
  std::string out;
  while (s.step()) {
    // The heading is added with the first row, so a report without rows stays "".
    if (out.empty()) {
      out =
          "\nScored copies keyed under band conditions, strongest signal first:\n"
          "  Date and time        Accuracy  Conditions\n";
    }
    const int64_t sent = std::max<int64_t>(0, s.integer(1));
    // Negative counts become zero and the correct count never exceeds the sent count, so 10 sent
    // with 12 correct gives 10 of 10.
    const int64_t right = std::clamp<int64_t>(s.integer(2), 0, sent);
    char line[64];
    std::snprintf(line, sizeof line, "  %-19s  %8s  ", s.text(0).c_str(),
                  percentText(right, sent).c_str());
    out += line + s.text(3) + "\n";
  }
  return out;
}

}  // namespace kc
