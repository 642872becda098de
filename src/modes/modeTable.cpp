/*
 * Lists every mode as a row pairing its option name with a test on the settings and either a
 * report run or a practice-text generator. The lookups walk the rows in order and take the first
 * whose test holds, so row order sets precedence when several options are given.
 */
#include "modes/modeTable.h"

#include "app/liveRun.h"
#include "modes/callSign.h"
#include "modes/codeGroups.h"
#include "modes/lessonlist.h"
#include "modes/permutations.h"
#include "modes/review.h"
#include "modes/sendGroups.h"
#include "modes/text.h"
#include "modes/words.h"
#include "score/scoreModes.h"

namespace kc {

namespace {

using S = const Settings&;

// Order matters: the report rows come first, so score, progress or device outrank any practice
// mode; rows that leave generate or prosigns unset keep those members' defaults.
const ModeRow kModes[] = {
    {.option = "score", .chosen = [](S s) { return !s.score.empty(); }, .report = runScore},
    {.option = "progress", .chosen = [](S s) { return s.progress; }, .report = runProgress},
    // -device without sound to make shows which names it takes.
    {.option = "device",
     .chosen = [](S s) { return !s.device.empty() && !s.play && s.train.empty(); },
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

}  // namespace

std::span<const ModeRow> modeRows() { return kModes; }

const ModeRow& chosenMode(const Settings& s) {
  for (const ModeRow& mode : kModes)
    if (mode.chosen(s)) return mode;
  // With no row chosen, the last row, inFile word practice, is the fallback.
  return std::end(kModes)[-1];
}

// Skips report rows, so a practice mode is still found when a report option is also set.
const ModeRow& practiceMode(const Settings& s) {
  for (const ModeRow& mode : kModes)
    if (mode.generate != nullptr && mode.chosen(s)) return mode;
  return std::end(kModes)[-1];
}

// Unlike chosenMode, tells a real choice apart from the fallback row.
bool anyModeChosen(const Settings& s) {
  for (const ModeRow& mode : kModes)
    if (mode.chosen(s)) return true;
  return false;
}

}  // namespace kc
