// The lesson order (built in, or from lessonChars.txt in the current
// folder) and the selection of lessons made with the lesson option.
#pragma once

#include <string>
#include <string_view>

#include <cstdint>
#include <optional>

namespace kc {

inline constexpr std::string_view kBuiltInLessonOrder = "KMURESNAPTLWI.JZ=FOY,VG5/Q92H38B?47C1D60X";
inline constexpr std::string_view kLessonFileName = "lessonChars.txt";
// A lesson order is a few dozen characters; a lessonChars.txt larger than
// this is refused instead of read (a device, a log saved under that name).
inline constexpr size_t kMaxLessonFileBytes = size_t{1} << 20;

// Cleans up and converts a lesson text to the order of characters.
std::u32string cleanLessonText(std::string_view text);

// The lessons the lesson option selects from a lesson order.
struct SelectedLessons {
  std::u32string order;      // the whole lesson order
  int64_t min = 0, max = 0;  // the first and last lesson selected, from 0
  std::string chars;         // their characters, prosigns as codes
};

// The content of lessonChars.txt in the current folder; none when there is
// no such file to read (a folder of that name counts as missing). Throws
// Refusal with exit 1 for a file larger than kMaxLessonFileBytes.
std::optional<std::string> readLessonFileContent();

// The lessons of the lesson option's text from the given lesson file
// content, or from the built-in order when there is none. Throws Refusal
// with exit 1 on a bad lesson value or one beyond the order.
SelectedLessons selectLessons(std::string_view lesson, const std::string* content);

}  // namespace kc
