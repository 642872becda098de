#include "score/progressSchema.h"

#include <sqlite3.h>

#include <tuple>
#include <utility>

#include "core/exitCodes.h"
#include "core/refusal.h"
#include "score/storeSql.h"

namespace kc {

namespace {

constexpr SchemaStep kSchemaStepsTable[] = {
    {.version = 1, .sql = R"sql(
CREATE TABLE session (
  id INTEGER PRIMARY KEY,
  at TEXT NOT NULL,
  lesson TEXT NOT NULL DEFAULT '',
  wpm INTEGER,
  farnsworth INTEGER,
  seed INTEGER,
  keyHash TEXT NOT NULL DEFAULT '',
  sent INTEGER NOT NULL,
  correct INTEGER NOT NULL,
  extra INTEGER NOT NULL
);
CREATE INDEX sessionByLesson ON session (lesson, id);
CREATE TABLE charCount (
  session INTEGER NOT NULL REFERENCES session (id) ON DELETE CASCADE,
  symbol TEXT NOT NULL,
  sent INTEGER NOT NULL,
  correct INTEGER NOT NULL,
  missed INTEGER NOT NULL,
  swapped INTEGER NOT NULL,
  PRIMARY KEY (session, symbol)
) WITHOUT ROWID;
CREATE INDEX charCountBySymbol ON charCount (symbol, session);
CREATE TABLE confusion (
  session INTEGER NOT NULL REFERENCES session (id) ON DELETE CASCADE,
  slip TEXT NOT NULL,
  sent TEXT NOT NULL,
  other TEXT NOT NULL,
  count INTEGER NOT NULL,
  PRIMARY KEY (session, slip, sent, other)
) WITHOUT ROWID;
CREATE TABLE practice (
  hash TEXT PRIMARY KEY,
  at TEXT NOT NULL,
  lesson TEXT NOT NULL DEFAULT '',
  lessonMin INTEGER,
  lessonMax INTEGER,
  wpm INTEGER,
  farnsworth INTEGER,
  seed INTEGER
) WITHOUT ROWID;
)sql"},
    // The copy's hash, so that scoring the same copy of the same key again
    // is known as a repeat; the options that repeat a practice run (its mode,
    // material and audio), for the command the report suggests next.
    {.version = 2, .sql = R"sql(
ALTER TABLE session ADD COLUMN copyHash TEXT NOT NULL DEFAULT '';
CREATE INDEX sessionByKey ON session (keyHash, copyHash);
ALTER TABLE practice ADD COLUMN options TEXT NOT NULL DEFAULT '';
)sql"},
    // The band conditions a practice text was keyed under (noise, fading,
    // other stations, static, a fist), so that accuracy shows against them.
    {.version = 3, .sql = R"sql(
CREATE TABLE conditions (
  practice TEXT PRIMARY KEY REFERENCES practice (hash) ON DELETE CASCADE,
  snrDb REAL,
  summary TEXT NOT NULL
) WITHOUT ROWID;
)sql"},
    // The live trainer: each session's style, speeds and length next to
    // its scored session, the time to each character typed right, and the
    // learner's place (current lesson, speeds, characters to lean on).
    {.version = 4, .sql = R"sql(
CREATE TABLE liveSession (
  id INTEGER PRIMARY KEY,
  session INTEGER NOT NULL REFERENCES session (id) ON DELETE CASCADE,
  at TEXT NOT NULL,
  style TEXT NOT NULL,
  lesson TEXT NOT NULL,
  wpm INTEGER NOT NULL,
  farnsworth INTEGER NOT NULL,
  seconds INTEGER NOT NULL,
  passed INTEGER NOT NULL
);
CREATE INDEX liveSessionByLesson ON liveSession (lesson, id);
CREATE TABLE liveReaction (
  liveSession INTEGER NOT NULL REFERENCES liveSession (id) ON DELETE CASCADE,
  symbol TEXT NOT NULL,
  ms INTEGER NOT NULL
);
CREATE TABLE setting (name TEXT PRIMARY KEY, value TEXT NOT NULL);
)sql"},
    // What a session scored: a typed copy, or a recording of the learner's
    // own sending read back by the decoder. Sending is a skill of its own:
    // its sessions never count towards copying accuracy or the copy lesson.
    {.version = 5, .sql = R"sql(
ALTER TABLE session ADD COLUMN kind TEXT NOT NULL DEFAULT 'copy';
)sql"},
};

// Version and tables in one statement, so that both are read from the same
// state even while another run is making the schema.
std::pair<int, int64_t> schemaState(sqlite3* db, const std::string& path) {
  Statement s(db,
              "SELECT (SELECT user_version FROM pragma_user_version), (SELECT count(*) FROM "
              "sqlite_schema)",
              path);
  s.step();
  return {static_cast<int>(s.integer(0)), s.integer(1)};
}

// Refuses (exit 4) a damaged file. An older file is checked before it is
// brought up to date: an upgrade kept by a run that then meets the damage
// and refuses would change a file the message says was left as it is.
void checkWhole(sqlite3* db, const std::string& path) {
  Statement s(db, "PRAGMA integrity_check(1)", path);
  if (!s.step() || s.text(0) != "ok") failStore(db, SQLITE_CORRUPT, path);
}

}  // namespace

std::span<const SchemaStep> schemaSteps() { return kSchemaStepsTable; }

int progressSchema() { return std::end(kSchemaStepsTable)[-1].version; }

int prepareSchema(sqlite3* db, const std::string& path, bool writing) {
  auto [version, tables] = schemaState(db, path);
  if (version > progressSchema()) {
    throw Refusal{kExitProgressFile, "\nError: the progress file " + path +
                                         " was written by a newer keyclacker (schema " +
                                         std::to_string(version) + "; this one knows " +
                                         std::to_string(progressSchema()) +
                                         "); it was left as it is.\n"};
  }
  if (version == 0 && tables > 0) {
    throw Refusal{kExitProgressFile,
                  "\nError: the progress file " + path +
                      " is a database of another program; it was left as it is. Name another "
                      "file with -progressFile.\n"};
  }
  if (!writing || version == progressSchema()) return version;
  Transaction t(db, path);
  std::tie(version, tables) = schemaState(db, path);
  if (version >= progressSchema()) return prepareSchema(db, path, false);
  if (version == 0 && tables > 0) failStore(db, SQLITE_NOTADB, path);
  if (version > 0) checkWhole(db, path);
  for (const SchemaStep& step : kSchemaStepsTable) {
    if (step.version > version) exec(db, step.sql, path);
  }
  exec(db, "PRAGMA user_version = " + std::to_string(progressSchema()), path);
  t.commit();
  return progressSchema();
}

}  // namespace kc
