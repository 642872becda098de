// lessonChars.txt content and the lesson selection: the first line is the
// lesson value, the rest the file.
#include "fuzzRun.h"
#include "lessons/lessonChars.h"
#include "util/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const size_t eol = text.find('\n');
  kc::fuzz::FuzzRun f;
  f.run.settings.lesson = text.substr(0, eol);
  const std::string content = eol == std::string::npos ? "" : text.substr(eol + 1);
  kc::fuzz::tolerateExit([&] {
    kc::selectLessons(f.run, &content);
    const auto& s = f.run.settings;
    if (s.lessonMin < 0 || s.lessonMin > s.lessonMax ||
        s.lessonMax >= static_cast<int64_t>(f.run.lists.lessonOrder.size()) ||
        kc::countChars(s.cgList) != static_cast<size_t>(s.lessonMax - s.lessonMin + 1))
      __builtin_trap();
  });
  return 0;
}
