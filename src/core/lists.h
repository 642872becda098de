// The lists set-up builds once from the checked settings and the files it
// reads, for the chosen mode to read: the lesson order, the delimiter
// strings, the confused pairs, the prosigns
// of the prosign file and the words left after the options.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace kc {

struct Lists {
  std::u32string lessonOrder;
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
