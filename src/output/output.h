// The output formatter: line layout, display format, prosign and zero
// rendering, and writing to the screen or the output file.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "core/console.h"
#include "core/settings.h"

namespace kc {

inline constexpr std::string_view kNothingToShow =
    "\n\n  Error: \n\n  Either you forgot a required option (listed below), or your option "
    "values were so \n  restrictive that there was nothing to show.\n\n  Run:  keyclacker "
    "-help, to review options or refer to the User Guide.\n\n  One of these is required:\n  "
    "=========================\n  -textFile   (for strings/words from a file)\n  -inFile     "
    "(for words from a file)\n  -codeGroups (code groups)\n  -permute    (permutations of "
    "characters based on lesson)\n  -help       (option listing)\n  -review     (concentrated "
    "practice with random groups)\n  -send       (create sending practice by specific groups "
    "of characters)\n  -callSigns  (simple generated call signs based on lesson)\n  "
    "-lessonList (use lesson chars or cgList for ever increasing code group)\n\n";

// Collapses doubled spaces, breaks lines after 71 characters and applies
// the display format; the text stays in internal codes.
std::string layoutText(const Settings& s, std::string_view text);

// Internal codes to their written form; pause commands are left alone.
// With zeroOnly set, only "0" becomes "Ø".
std::string renderText(std::string_view text, bool zeroOnly);

// The practice text rendered as the screen shows it, before any tutor's
// form: prosign codes written out and zero as "Ø". Sending practice writes
// its prosigns out itself, and its "(" or "#" is the character the learner
// typed, never a prosign code: only its zeros are rendered.
std::string renderShown(const Settings& s, std::string_view laid);

// The practice text laid out and rendered as the screen shows it. The
// audio, the sound card and the tutor check all key this one text, so that
// what is heard is what is read.
std::string shownText(const Settings& s, std::string_view text);

// Lays out, renders and writes the practice text to the output file's
// stream, or to standard output when there is none. Returns the exit code:
// 0, or 9 when the text could not be written, with the system's text on
// standard output for the file and on standard error for the screen. A
// closed pipe on standard output is no failure: its reader had enough.
int printStrBuf(const Settings& s, Console& console, std::ostream* file, std::string_view text);

}  // namespace kc
