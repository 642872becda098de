// lessonChars.txt content and the lesson selection: the first line is the
// lesson value, the rest the file.
#include "fuzzRun.h"
#include "lessons/lessonChars.h"
#include "util/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const size_t eol = text.find('\n');
  const std::string lesson = text.substr(0, eol);
  const std::string content = eol == std::string::npos ? "" : text.substr(eol + 1);
  kc::fuzz::tolerateExit([&] {
    const kc::SelectedLessons s = kc::selectLessons(lesson, &content);
    if (s.min < 0 || s.min > s.max || s.max >= static_cast<int64_t>(s.order.size()) ||
        kc::countChars(s.chars) != static_cast<size_t>(s.max - s.min + 1))
      __builtin_trap();
  });
  return 0;
}
