// The modes, one row each, in the order in which they take precedence: the
// first row whose option is set is the run's mode. Each row says when it
// runs, so the driver knows what the run will do before it opens or writes
// anything. Dispatch, the check that some mode was asked for and the
// prosign file's reading follow from these rows; tests hold the man page,
// the completion and the nothing-to-show text to them.
#pragma once

#include <span>
#include <string_view>

#include "app/run.h"
#include "modes/generator.h"

namespace kc {

// What a mode does with the prosign file.
enum class ProsignUse {
  kNone,   // never reads it
  kCodes,  // draws its prosigns like characters; a file that can't be read ends set-up
  kWords,  // mixes them between the words (as codes for the mixed-in groups from
           // mixedMode 2 on); a file that can't be read is reported by the mode,
           // after the faults of its word file
};

// What a mode makes, and so what the driver prepares for it.
enum class ModeStage {
  kText,         // practice text: the output file, the audio and the record follow it
  kReport,       // a report printed on the screen; no practice text, output file or audio
  kInteractive,  // a session with the learner at the keyboard
};

struct ModeRow {
  std::string_view option;          // the option that asks for the mode, without its "-"
  bool (*chosen)(const Settings&);  // the option is set
  ModeStage when = ModeStage::kText;
  Generator generate = nullptr;    // kText: the practice text
  int (*report)(Run&) = nullptr;   // kReport: prints the report, returns the exit code
  int (*session)(Run&) = nullptr;  // kInteractive: runs the session, returns the exit code
  ProsignUse prosigns = ProsignUse::kNone;
};

// True when the row has the one function its stage runs, and no other.
bool rowIsComplete(const ModeRow& row);

// Every mode, in order of precedence; word practice is the last.
std::span<const ModeRow> modeRows();

// The first row whose option is set; word practice when none is.
const ModeRow& chosenMode(const Settings& s);

// The same among the modes that make practice text, reports left out.
const ModeRow& practiceMode(const Settings& s);

// True when the options ask for some mode.
bool anyModeChosen(const Settings& s);

}  // namespace kc
