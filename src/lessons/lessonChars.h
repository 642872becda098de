// The lesson order (built in, or from lessonChars.txt in the current
// folder) and the selection of lessons made with the lesson option.
#pragma once

#include <string>
#include <string_view>

#include "app/run.h"

namespace kc {

inline constexpr std::string_view kBuiltInLessonOrder = "KMURESNAPTLWI.JZ=FOY,VG5/Q92H38B?47C1D60X";
inline constexpr std::string_view kLessonFileName = "lessonChars.txt";
// A lesson order is a few dozen characters; a lessonChars.txt larger than
// this is refused instead of read (a device, a log saved under that name).
inline constexpr size_t kMaxLessonFileBytes = size_t{1} << 20;

// Cleans up and converts a lesson text to the order of characters.
std::u32string cleanLessonText(std::string_view text);

// Sets lessonOrder, lessonMin/lessonMax and replaces the cgList text by
// the selected characters. Ends the run with exit 1 on a bad lesson value
// or a lessonChars.txt larger than kMaxLessonFileBytes.
void readLessonCharFile(Run& run);

// The same from the given lesson file content, or from the built-in order
// when there is none (no notice is printed).
void selectLessons(Run& run, const std::string* content);

}  // namespace kc
