// Word practice from a word file: the words that fit the lesson, chosen,
// repeated up to the wanted number and mixed with prosigns, then each word
// shaped into practice text (see wordShaping.h).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "modes/generator.h"

namespace kc {

// The prosigns of the prosign file added to the lists: as codes drawn like
// characters when code groups are mixed in (mixedMode 2 on), else as words
// to mix between the words.
void addFileProsigns(const Settings& s, std::vector<std::string> prosigns, Lists& lists);

// The words to shape, prosigns mixed in: in file order with ordered, else
// in random order. The prosign file is read after the word file and its
// prosigns added to lists. Throws Refusal with exit 1 when inFile or inList
// is empty or a file can't be opened, with exit 54/56 when there are too
// few words for the prosigns; ends the run with exit 0 and a notice when
// nothing matched.
std::vector<std::string> practiceWords(const Settings& s, Lists& lists, Random& random);

// The practice text of this mode: the practice words shaped.
std::string wordPractice(const Settings& s, const Lists& lists, Random& random, Console& console);

// A list of which only the first `limit` entries are held (all when limit
// is 0); `length` is the length of the whole list.
struct HeldList {
  std::vector<std::string> head;
  int64_t length = 0;
  size_t limit = 0;
};

// Mixes the prosign words of the lists into the list: the last entries make
// room for them, they are doubled until they are more than 15 in a hundred,
// and appended; keepOrder also inserts them at random places so that they
// show up in a list whose order is kept. Too few words: exit 54, with
// keepOrder 56.
void mixProsigns(const Settings& s, const Lists& lists, HeldList& list, bool keepOrder,
                 Random& random);

// The final list from the distinct words: every word repeated evenly up to
// num (once each with unique), the prosign words mixed in, all in random
// order.
std::vector<std::string> fillArray(const Settings& s, const Lists& lists,
                                   const std::unordered_set<std::string>& words, Random& random);

// headCopy 1: num words from the distinct words and the prosign words
// (mixed in as fillArray mixes them, exit 54 when too few), in runs from
// the shortest length that has words up to the longest, then again; each
// word drawn at random from those of its length (and used once at most with
// unique). A prosign counts as a word of length one.
std::vector<std::string> headCopyRuns(const Settings& s, const Lists& lists,
                                      const std::unordered_set<std::string>& words, Random& random);

// The line after a nothing-matched notice: how many words the file has and
// which limits (the lesson's characters or inList, and inLen) none of them
// passed. Counts the file again, so it is only for that failure.
std::string nothingMatchedHint(const Settings& s, const Lists& lists, const std::string& fileName);

// Appends copies of the entries from the first on until the list holds
// count entries (the entries repeated cyclically).
void fillCyclic(std::vector<std::string>& list, size_t count);

}  // namespace kc
