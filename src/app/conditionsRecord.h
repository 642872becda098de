// The band conditions of a practice run in the progress file: written
// beside the practice text's record, and shown by -progress with the
// accuracy of every scored copy of a text keyed under them, so that a
// learner sees how accuracy falls with the signal-to-noise ratio.
#pragma once

#include <string>

#include "audio/conditionsSettings.h"
#include "core/settings.h"
#include "score/progressStore.h"

namespace kc {

// The run's band conditions, with the call-sign maker that other stations
// need. Throws Refusal (exit 1) as conditionsOf does.
Conditions runConditions(const Settings& s);

// The conditions in a few words ("snr 6 dB in 500 Hz, qsb 10 dB at 0.3/s,
// qrm 2, qrn 20/min, fist 10%, wpmSpread 10%, toneSpread 40 Hz"); "" when
// there are none.
std::string conditionsSummary(const Conditions& conditions);

// Writes the conditions for the practice text of the hash (replacing any
// earlier row); none are written when there are none. Throws Refusal (exit
// 4) when the file cannot take them.
void recordConditions(ProgressStore& store, const std::string& practiceHash,
                      const Conditions& conditions);

// The scored copies of texts keyed under conditions, best signal first,
// with a heading; only those of the lessons the filter takes. "" when there
// is no progress file, it predates conditions, or none was scored.
std::string conditionsReport(const std::string& path, const LessonFilter& lessons = {});

}  // namespace kc
