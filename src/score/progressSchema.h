// How the tables of the progress file grow from one version of the program
// to the next, so that every feature (scored copies, practice records, the
// live trainer's sessions, band conditions) keeps its rows in the one file
// without ever losing a learner's history.
//
// The schema is a list of numbered steps (kSchemaStepsTable in
// progressSchema.cpp); the file's `PRAGMA user_version` is the last step
// applied to it. To add tables or columns: append one row with the next
// number, holding only additive SQL (CREATE TABLE, CREATE INDEX, ALTER TABLE
// ... ADD COLUMN with a DEFAULT); never edit a row already released, since
// files in use have run it. Opening the file for writing applies the steps it
// lacks, all in one transaction; opening it read-only never changes it, so a
// reader of a table added by step N checks ProgressStore::schema() >= N first
// and treats an older file as having none of those rows. A file of a higher
// version than the last step was written by a newer program and is refused,
// never misread. Rows of a feature are read and written in that feature's
// own files through storeSql.h.
#pragma once

#include <span>
#include <string>
#include <string_view>

struct sqlite3;

namespace kc {

struct SchemaStep {
  int version;           // the file's version once this step is applied
  std::string_view sql;  // what the step adds
};

// Every step, oldest first, numbered 1, 2, ... without holes.
std::span<const SchemaStep> schemaSteps();

// The version this program writes: the number of the last step.
int progressSchema();

// Reads the file's version and refuses (exit 4) a file this program must not
// touch: of a newer version, or a database of another program (tables but
// no version). When writing, applies the missing steps in one transaction,
// re-checking the version once the lock is held, since another run may have
// done it meanwhile. Returns the file's version (0: an empty file, only when
// not writing).
int prepareSchema(sqlite3* db, const std::string& path, bool writing);

}  // namespace kc
