// Every option value under the option's own name, with the bounds of the
// min:max options and the lesson range as parsing reads them. Frozen once
// parsing ends: every later stage reads it as const Settings&, and what
// set-up works out from it goes into Lists. Kept apart from the run so that
// files which only read settings stay light to compile.
#pragma once

#include <cstdint>
#include <string>

namespace kc {

struct Settings {
  // Option values, under the options' own names.
  std::string inLen, cgLen, repeat;
  int64_t num = 0;
  std::string sufLen, preLen;
  bool random = false;
  std::string sufList, preList, inList, inFile, textFile, outFile, optFile, prosignFile, delimiter;
  bool unique = false;
  std::string delimiterNum, lesson;
  int64_t mixedMode = 0;
  bool codeGroups = false, ordered = false, MMR = false;
  std::string cgList;
  int64_t headCopy = 0;
  std::string help, permute;
  bool callSigns = false;
  std::string displayFormat, must, send;
  bool favorLast = false, review = false, cc = false, lessonList = false;
  std::string audio, seed;
  int64_t wpm = 0, farnsworth = 0, tone = 0, minutes = 0;
  std::string tutor;
  std::string snr, qsbRate;
  int64_t bandwidth = 0, qsb = 0, qrm = 0, qrn = 0, fist = 0, wpmSpread = 0;
  std::string score, key, progressFile;
  std::string decode;  // a recording of keyed Morse to read back
  bool noLog = false, progress = false, favorWeak = false;
  bool play = false;
  std::string train, device;

  // The min:max values and the lessons selected (from 0), as parsing reads
  // them; nothing after parsing changes them.
  int64_t inLenMin = 0, inLenMax = 0, cgLenMin = 0, cgLenMax = 0;
  int64_t preLenMin = 0, preLenMax = 0, sufLenMin = 0, sufLenMax = 0;
  int64_t delimMin = 0, delimMax = 0;
  int64_t lessonMin = 0, lessonMax = 0;
};

// -lesson=0:0 leaves the word characters to inList; any other value (the
// default 0, every lesson, included) takes them from the lessons selected.
inline bool wordsFromInList(const Settings& s) { return s.lesson == "0:0"; }

// No lesson was named (empty, or the default 0 for every lesson): a report
// is not narrowed to one, and a score takes the lesson of its key's run.
inline bool noLessonNamed(const Settings& s) { return s.lesson.empty() || s.lesson == "0"; }

}  // namespace kc
