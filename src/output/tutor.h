// Tutor profiles: the finished practice text rewritten in the form one
// family of Morse tutors keys exactly as written (how zero, prosigns and
// pauses are spelled, what a line may end with, what stands between blocks),
// and the check that finds what a tutor cannot key before anything is written.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kc {

enum class ProsignForm {
  kAngle,        // "<BT>"; a caret form "^BT" becomes "<BT>"
  kCombination,  // "[BT]": the letters sent run together
  kSingle,       // one character ("=" for BT); prosigns without one can't be keyed
};

// A range of code points a tutor keys as the character written.
struct CharRange {
  char32_t first;
  char32_t last;
};

// A letter a tutor cannot read but keys when it is written another way.
struct Spelling {
  char32_t letter;
  std::string_view written;
};

struct TutorProfile {
  std::string_view name;
  std::string_view zero;  // how the slashed zero "Ø" is written
  ProsignForm prosigns;
  bool keepsPauses;                   // "|S250" stays; otherwise a pause becomes a word gap
  bool trimsLineEnds;                 // no blank at the end of a line, tabs become spaces
  std::string_view blockBreak;        // the line that replaces a run of empty lines; empty: kept
  bool endsWithLineFeed;              // exactly one line feed after the last line
  std::span<const CharRange> keys;    // what it keys besides blanks; empty: everything
  std::span<const Spelling> spelled;  // letters it keys only when written so
  std::string_view help;              // one line for the help and the man page
};

// Every profile, in the order the help lists them.
std::span<const TutorProfile> tutorProfiles();

// The profile of that name (exact, lower case), or nullptr.
const TutorProfile* findTutor(std::string_view name);

// "ebook2cw, lcwo, cw, morse, plain": the names for messages and help.
std::string tutorNames();

// The practice text as written by the output formatter (slashed zeros,
// "<BT>" and caret prosigns, "|S250" pauses, blank lines, tabs) in the
// profile's form. A prosign the profile has no form for stays as "<SK>";
// unkeyable() names it.
std::string toTutorText(const TutorProfile& tutor, std::string_view practice);

// Every character of the practice text the profile cannot key, as written
// there (a prosign counts as one character), distinct, in order of first
// appearance. Empty when the whole text can be keyed.
std::vector<std::string> unkeyable(const TutorProfile& tutor, std::string_view practice);

// The refusal for characters the profile cannot key (exit 77).
std::string unkeyableMessage(const TutorProfile& tutor, const std::vector<std::string>& chars);

}  // namespace kc
