// What set-up works out once from the frozen settings and the files it
// reads, for the chosen mode to read: the lesson order, the character lists
// as the modes draw from them, the delimiter strings, the confused pairs,
// the prosigns of the prosign file and the words left after the options.
// The option values themselves stay as typed in Settings; a field here is
// written once by set-up and only read after it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kc {

struct Lists {
  std::u32string lessonOrder;
  // The characters of the lessons selected, prosigns as codes, as the
  // lesson order gives them.
  std::string lessonChars;
  // The code-group characters: lessonChars with ranges expanded, the last
  // lessons given more room under -favorLast.
  std::string cgList;
  // The word characters of -inList: upper case, ranges expanded; empty for
  // code groups, which never read it.
  std::string inList;
  // The characters drawn for code groups (weighted by -favorWeak), the
  // prefix and the suffix; empty where the run draws none.
  std::u32string cgChars, preChars, sufChars;
  // The -must characters, checked, as UTF-8.
  std::string must;
  // How often each word or group is sent, and whether a text file's
  // repeats are scrambled (-repeat=R...).
  int64_t repeatCount = 1;
  bool scrambleRepeat = false;
  std::vector<std::string> delimiterList;
  // Each character of a confused pair maps to its partner.
  std::unordered_map<char32_t, char32_t> confusedPairs;
  // The prosign file's prosigns: as words to mix into a word list, or, where
  // they are drawn like characters, each under a code of its own.
  std::vector<std::string> prosignWords;
  std::unordered_map<std::string, char32_t> prosignCodeOf;
  std::unordered_map<char32_t, std::string> prosignOfCode;
  // The words left after the options: the learner's own string for -send.
  std::vector<std::string> remaining;
};

}  // namespace kc
