// The history view of -progress: one line per scored session, a trend of
// the last sessions, and per character its accuracy over its latest
// sessions, weakest first; then the learner's sending, kept apart.
#pragma once

#include <string>
#include <vector>

#include "score/progressStore.h"

namespace kc {

// The view of the sessions and character histories given; lesson names the
// lessons they were taken from ("5", "3:6"; empty for all).
std::string formatProgress(const std::vector<SessionLine>& sessions,
                           const std::vector<CharHistory>& chars, const std::string& lesson);

// The short section on scored recordings of the learner's sending, after
// the copies: one line each, the speed the learner keyed at; empty when
// there are none.
std::string formatSending(const std::vector<SessionLine>& sessions);

}  // namespace kc
