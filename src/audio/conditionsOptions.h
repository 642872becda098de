// The band conditions of a run from its option values, checked: a value out
// of range, or a band that does not fit around the tone, is refused with a
// message that says what to change.
#pragma once

#include "audio/conditionsSettings.h"
#include "core/settings.h"

namespace kc {

// The conditions the options ask for. Throws Refusal (exit 1) for a value
// out of range or not a number, a band reaching below 50 Hz or above
// 3800 Hz (the MP3 rate's limit) when it carries noise, static or other
// stations, a spread of tones reaching past 100 or 3000 Hz or out of such a
// band, and other stations in a band too narrow to hold them.
Conditions conditionsOf(const Settings& s);

}  // namespace kc
