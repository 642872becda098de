/*
 * Keeps the modes as one constant table in order of precedence, and answers from it which mode a
 * run's settings select. Each row pairs a test on the settings with a stage and exactly one
 * function for that stage. Rows that name no stage make practice text. chosenMode and practiceMode
 * walk the rows from the top and fall back to the last row, while anyModeChosen only reports
 * whether some test passed.
 */
#include "app/modeTable.h"

#include "app/decodeCommand.h"
#include "app/liveRun.h"
#include "app/scoreCommands.h"
#include "app/trainRun.h"
#include "modes/callSign.h"
#include "modes/codeGroups.h"
#include "modes/lessonlist.h"
#include "modes/permutations.h"
#include "modes/review.h"
#include "modes/sendGroups.h"
#include "modes/text.h"
#include "modes/words.h"

namespace kc {

namespace {

using S = const Settings&;

// The first row whose test passes wins, so with both -decode and -score set the run decodes. The
// device row gives way when play is set or a training session is asked for.
constexpr ModeRow kModes[] = {
    {.option = "decode",
     .chosen = [](S s) { return !s.decode.empty(); },
     .when = ModeStage::kReport,
     .report = runDecode},
    {.option = "score",
     .chosen = [](S s) { return !s.score.empty(); },
     .when = ModeStage::kReport,
     .report = runScore},
    {.option = "progress",
     .chosen = [](S s) { return s.progress; },
     .when = ModeStage::kReport,
     .report = runProgress},
    // A live session takes its practice text from the rows below.
    {.option = "train",
     .chosen = [](S s) { return !s.train.empty(); },
     .when = ModeStage::kInteractive,
     .session = runTraining},
    // -device without sound to make shows which names it takes.
    {.option = "device",
     .chosen = [](S s) { return !s.device.empty() && !s.play && s.train.empty(); },
     .when = ModeStage::kReport,
     .report = runDeviceList},
    {.option = "permute",
     .chosen = [](S s) { return !s.permute.empty(); },
     .generate = permute,
     .prosigns = ProsignUse::kCodes},
    {.option = "codeGroups",
     .chosen = [](S s) { return s.codeGroups; },
     .generate = makeGroups,
     .prosigns = ProsignUse::kCodes},
    {.option = "callSigns", .chosen = [](S s) { return s.callSigns; }, .generate = doCallSigns},
    {.option = "send", .chosen = [](S s) { return !s.send.empty(); }, .generate = doSendOpts},
    {.option = "textFile",
     .chosen = [](S s) { return !s.textFile.empty(); },
     .generate = textPractice},
    {.option = "review", .chosen = [](S s) { return s.review; }, .generate = review},
    {.option = "lessonList", .chosen = [](S s) { return s.lessonList; }, .generate = lessonlist},
    {.option = "inFile",
     .chosen = [](S s) { return !s.inFile.empty(); },
     .generate = wordPractice,
     .prosigns = ProsignUse::kWords},
};

// Word practice is the mode when none is asked for.
static_assert(std::end(kModes)[-1].when == ModeStage::kText);

}  // namespace

bool rowIsComplete(const ModeRow& row) {
  // Each non-null pointer adds one, so a row with both generate and report set counts 2 and fails.
  const int functions =
      (row.generate != nullptr) + (row.report != nullptr) + (row.session != nullptr);
  if (functions != 1) return false;
  // A row with one function of the wrong kind, such as a kReport row holding only generate, passes
  // the count but fails here.
  switch (row.when) {
    case ModeStage::kText:
      return row.generate != nullptr;
    case ModeStage::kReport:
      return row.report != nullptr;
    case ModeStage::kInteractive:
      return row.session != nullptr;
  }
  return false;
}

std::span<const ModeRow> modeRows() { return kModes; }

const ModeRow& chosenMode(const Settings& s) {
  for (const ModeRow& mode : kModes)
    if (mode.chosen(s)) return mode;
  // No test passed: the last row, which the static_assert above keeps a practice-text row.
  return std::end(kModes)[-1];
}

// With both -score and -inFile set, chosenMode gives score but this gives inFile.
const ModeRow& practiceMode(const Settings& s) {
  for (const ModeRow& mode : kModes)
    if (mode.when == ModeStage::kText && mode.chosen(s)) return mode;
  return std::end(kModes)[-1];
}

// There is no fallback here, so with no mode option set this is false even though chosenMode still
// returns the last row.
bool anyModeChosen(const Settings& s) {
  for (const ModeRow& mode : kModes)
    if (mode.chosen(s)) return true;
  return false;
}

}  // namespace kc
