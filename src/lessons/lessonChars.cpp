/*
 * Builds the lesson order and picks the lessons the lesson option names. readLessonFileContent
 * reads lessonChars.txt under a size cap. selectLessons upper-cases that content, or takes the
 * built-in order, and runs it through cleanLessonText. It then parses "N" or "min:max" into bounds
 * counted from 0 and cuts out the selected characters. Every bad value ends the run by throwing
 * Refusal through refuse.
 */
#include "lessons/lessonChars.h"

#include <fstream>
#include <utility>

#include "core/console.h"
#include "core/exitCodes.h"
#include "core/refusal.h"
#include "prosigns/prosignCodes.h"
#include "util/decimal.h"
#include "util/files.h"
#include "util/replacer.h"
#include "util/utf8.h"

namespace kc {

namespace {

// Built once on first use; each listed symbol is either dropped or rewritten, some into prosign
// tags that the prosign step then turns into codes.
const Replacer& cleanUp() {
  static const Replacer r({{"!", ""},
                           {"#", "<HH>"},
                           {"$", ""},
                           {"%", ""},
                           {"&", ""},
                           {"*", ""},
                           {"(", "<AR>"},
                           {")", "+"},
                           {"-", "%"},
                           {"_", " "},
                           {"{", "<BT>"},
                           {"}", "<KA>"},
                           {"`", ""},
                           {"|", ""}});
  return r;
}

enum class LessonFile { kMissing, kRead, kTooLarge };

// Reads the file up to one byte past the limit, so that an endless source
// costs no more than the limit.
LessonFile readLessonFile(const std::string& name, std::string& content) {
  std::ifstream in;
  std::string error;
  // A file that cannot be opened, whatever the reason, counts as missing; the error text is not
  // used.
  if (!openInput(name, in, error)) return LessonFile::kMissing;
  content.clear();
  char piece[4096];
  // On the last, short chunk read() fails, but gcount still holds its bytes, so the tail is
  // appended before the loop stops.
  while (in.read(piece, sizeof piece) || in.gcount() > 0) {
    content.append(piece, static_cast<size_t>(in.gcount()));
    if (content.size() > kMaxLessonFileBytes) return LessonFile::kTooLarge;
  }
  // Reaching end of file is the normal end; only a read error makes the content count as missing.
  return in.bad() ? LessonFile::kMissing : LessonFile::kRead;
}

[[noreturn]] void lessonError(std::string_view message) {
  refuse(kExitFailure, std::string(message) + "\n");
}

}  // namespace

std::u32string cleanLessonText(std::string_view text) {
  std::string packed;
  packed.reserve(text.size());
  // Carriage returns go with the other layout white space, so a file
  // saved with CR LF line ends gives the same order.
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') packed.push_back(c);
  // Symbols are rewritten before prosign tags become codes, and decoding afterwards makes each
  // character or prosign code one element of the order.
  return decodeUtf8(lessonProsignToCode(cleanUp().apply(packed)));
}

std::optional<std::string> readLessonFileContent() {
  std::string content;
  const LessonFile file = readLessonFile(std::string(kLessonFileName), content);
  // Only the oversized case refuses; a missing file gives nullopt so the caller falls back to the
  // built-in order.
  if (file == LessonFile::kTooLarge)
    refuse(kExitFailure,
           fillIn("Error: lessonChars.txt is larger than %d bytes, too large for a lesson "
                  "order.\n",
                  {std::to_string(kMaxLessonFileBytes)}));
  if (file != LessonFile::kRead) return std::nullopt;
  return content;
}

SelectedLessons selectLessons(std::string_view lesson, const std::string* content) {
  SelectedLessons selection;
  selection.order =
      cleanLessonText(content != nullptr ? toUpper(*content) : std::string(kBuiltInLessonOrder));
  // Length counts characters after decoding, so a prosign is one lesson.
  const auto length = static_cast<int64_t>(selection.order.size());

  int64_t min = 0;
  int64_t max = 0;
  if (lesson.find(':') == std::string::npos) {
    int64_t value = 0;
    if (!readDecimal(lesson, value) || value < 0)
      lessonError("Error: lesson must be a positive integer.");
    // A single value N selects from lesson 1 to N, and 0 selects the whole order; "5" on the
    // built-in order gives "KMURE".
    max = value == 0 ? length : value;
  } else {
    const auto parts = splitAt(lesson, ':');
    if (parts.size() != 2)
      lessonError("Error: Invalid format. Expected  lesson or lessonMin:lessonMax");
    if (!readDecimal(parts[0], min)) lessonError("Error: lessonMin must be a positive integer.");
    if (!readDecimal(parts[1], max)) lessonError("Error: lessonMax must be a positive integer.");
    if (min < 0 || max < 0)
      lessonError("Error: lessonMin and lessonMax must be positive integers.");
  }
  // Lesson numbers are counted from 1 and turned into indexes from 0, so "3:5" becomes indexes 2
  // to 4.
  if (min > 0) --min;
  if (max > 0) --max;
  if (min == 0 && max == 0) max = length - 1;
  const auto outOfRange = [&] {
    // The learner needs the lessons that do exist, not the internal count.
    const std::string source = content != nullptr
                                   ? "the characters of " + std::string(kLessonFileName)
                                   : "the built-in order";
    const std::string hint =
        length == 0 ? std::string(kLessonFileName) + " holds no lesson character.\n"
                    : fillIn("The lessons are 1 to %d, %s.\n", {std::to_string(length), source});
    refuse(kExitFailure, fillIn("Error: lessonMax (%d) out of range(%d)\n",
                                {std::to_string(max), std::to_string(length)}) +
                             hint);
  };
  if (max > length) outOfRange();
  if (length == 0)
    refuse(kExitFailure, "Error: lessonChars.txt file is empty of valid characters.\n");
  // A reversed range is accepted: "5:3" becomes indexes 2 to 4 as well.
  if (min > max) std::swap(min, max);
  // After the swap max is the larger bound and must still index into the order.
  if (max >= length) outOfRange();
  selection.min = min;
  selection.max = max;
  // substr takes max-min+1 characters so both ends are included, then the slice goes back to UTF-8
  // with prosign codes kept.
  selection.chars =
      encodeUtf8(std::u32string_view(selection.order)
                     .substr(static_cast<size_t>(min), static_cast<size_t>(max - min + 1)));
  return selection;
}

}  // namespace kc
