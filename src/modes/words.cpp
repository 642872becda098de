#include "modes/words.h"
#include "core/refusal.h"

#include <algorithm>
#include <fstream>
#include <map>

#include "prosigns/prosign.h"
#include "prosigns/prosignCodes.h"
#include "shaping/wordShaping.h"
#include "util/files.h"
#include "util/utf8.h"
#include "wordfile/patterns.h"
#include "wordfile/samplers.h"
#include "wordfile/tokenScanner.h"

namespace kc {

namespace {

constexpr std::string_view kNothingMatched =
    "\nSorry there is nothing to output.\nMake sure the options (or defaults) are not to "
    "restrictive (inLen, inList).\nVerify your input file is sufficiently populated with "
    "matchable text.\n\n";
constexpr std::string_view kSomeText = "ZRVZRV Your input file DID have some text.\n";

// The ordered branch: the words in file order, filled for mixed mode,
// prosigns inserted, cut to num.
std::vector<std::string> orderedWords(const Settings& s, const Lists& lists, Random& random,
                                      std::istream& in, const TokenMatcher& matcher) {
  const auto num = static_cast<size_t>(s.num);
  const bool mixing = !s.prosignFile.empty() && !lists.prosignWords.empty();
  // The prosign rule depends on the length of the whole list, so then every
  // word is counted; otherwise the reading ends once num words are in.
  FirstTokens first(num, mixing);
  scanTokens(in, matcher, random.walk.next63(), first);
  HeldList list{std::move(first.head), first.count, num};
  if (s.mixedMode > 0 && list.length < s.num && !list.head.empty()) {
    fillCyclic(list.head, num);
    list.length = s.num;
  }
  if (mixing) mixProsigns(s, lists, list, true, random);
  if (num > 0 && list.head.size() > num) list.head.resize(num);
  return std::move(list.head);
}

}  // namespace

std::string nothingMatchedHint(const Settings& s, const Lists& lists, const std::string& fileName) {
  const int64_t words = countFileWords(fileName);
  if (words == 0) return fillIn("The file <%s> holds no words at all.\n", {fileName});
  const std::string characters =
      wordsFromInList(s) ? "-inList"
                         : fillIn("-lesson=%s (%s)", {s.lesson, prosignText(lists.cgList)});
  return fillIn(
      "None of the %d words of <%s> is made only of the characters of %s with %d to %d "
      "of them (-inLen).\n",
      {std::to_string(words), fileName, characters, std::to_string(s.inLenMin),
       std::to_string(s.inLenMax)});
}

void addFileProsigns(const Settings& s, std::vector<std::string> prosigns, Lists& lists) {
  // Mixed-in code groups draw the prosigns as characters too.
  if (s.mixedMode > 1) {
    ProsignCodes codes = assignProsignCodes(prosigns);
    lists.prosignCodeOf = std::move(codes.codeOf);
    lists.prosignOfCode = std::move(codes.textOf);
  } else {
    lists.prosignWords = std::move(prosigns);
  }
}

std::vector<std::string> practiceWords(const Settings& s, Lists& lists, Random& random) {
  if (s.inFile.empty())
    refuse(kExitFailure,
           "\nError: an input file must be given to -inFile, unless -codeGroups is used.\n");
  if (lists.inList.empty())
    refuse(kExitFailure, "\nError: inlist can't be empty or nothing gets matched.\n");

  std::ifstream in;
  std::string error;
  if (!openInput(s.inFile, in, error))
    refuse(kExitFailure, "\n" + error + " File name <" + s.inFile + ">.\n");
  // A lesson picks the word characters instead of inList.
  std::u32string list = decodeUtf8(wordsFromInList(s) ? lists.inList : lists.cgList);
  const TokenMatcher matcher(wordPattern(list, s.inLenMin, s.inLenMax));
  // Read only now: the word file's faults have always been named before
  // the prosign file's.
  if (!s.prosignFile.empty()) addFileProsigns(s, readProsignFile(s.prosignFile), lists);

  if (s.ordered) return orderedWords(s, lists, random, in, matcher);

  DistinctSample sample(static_cast<size_t>(s.num));
  scanFileTokens(s.inFile, in, matcher, random.walk.next63(), sample);
  const std::vector<std::string> kept = sample.words();
  const std::unordered_set<std::string> words(kept.begin(), kept.end());
  // Runs of growing length have nothing to grow from without words, and
  // an empty text would tell the learner nothing.
  if (words.empty() && (s.mixedMode == 0 || s.headCopy == 1))
    endRun(kExitOk, std::string(kNothingMatched) + std::string(sample.unmatched ? kSomeText : "") +
                        nothingMatchedHint(s, lists, s.inFile));
  if (s.headCopy == 1) return headCopyRuns(s, lists, words, random);
  return fillArray(s, lists, words, random);
}

std::string wordPractice(const Settings& s, const Lists& lists, Random& random,
                         Console& /*console*/) {
  Lists withProsigns = lists;
  std::vector<std::string> words = practiceWords(s, withProsigns, random);
  return shapeWords(s, withProsigns, random, words);
}

void fillCyclic(std::vector<std::string>& list, size_t count) {
  if (list.empty()) return;
  list.reserve(count);
  for (size_t j = 0; list.size() < count; ++j) list.push_back(list[j]);
}

void mixProsigns(const Settings& s, const Lists& lists, HeldList& list, bool keepOrder,
                 Random& random) {
  // The doubled prosign list is the original repeated, so it is indexed
  // rather than built: a long file would make it long.
  const std::vector<std::string>& prosigns = lists.prosignWords;
  const auto base = static_cast<int64_t>(prosigns.size());
  if (base == 0) return;
  if (list.length - base < 1)
    refuse(keepOrder ? kExitFewWordsOrdered : kExitFewWords,
           fillIn("\nError: matched words <%d> must be > number of proSigns in file <%s>.\n",
                  {std::to_string(list.length), s.prosignFile}));
  const int64_t n = list.length - base;
  if (static_cast<int64_t>(list.head.size()) > n) list.head.resize(static_cast<size_t>(n));
  int64_t count = base;
  while (count * 100 / n <= 15) count *= 2;
  const auto prosign = [&](int64_t j) -> const std::string& {
    return prosigns[static_cast<size_t>(j % base)];
  };
  const auto holds = [&list](size_t size) { return list.limit == 0 || size < list.limit; };
  if (static_cast<int64_t>(list.head.size()) == n) {
    for (int64_t j = 0; j < count && holds(list.head.size()); ++j) list.head.push_back(prosign(j));
  }
  list.length = n + count;
  if (!keepOrder) return;

  const int64_t m = list.length;
  std::vector<bool> taken(static_cast<size_t>(m));
  std::vector<int64_t> positions;
  positions.reserve(static_cast<size_t>(count));
  while (static_cast<int64_t>(positions.size()) < count) {
    const int64_t p = random.rng.rand(m);
    if (taken[static_cast<size_t>(p)]) continue;
    taken[static_cast<size_t>(p)] = true;
    positions.push_back(p);
  }
  int64_t j = 0;
  for (const int64_t* p : randomOrder(positions, random.walk)) {
    const auto at = static_cast<size_t>(*p);
    if (holds(at)) {
      list.head.insert(list.head.begin() + static_cast<std::ptrdiff_t>(at), prosign(j));
      if (list.limit != 0 && list.head.size() > list.limit) list.head.pop_back();
    }
    ++list.length;
    ++j;
  }
}

std::vector<std::string> fillArray(const Settings& s, const Lists& lists,
                                   const std::unordered_set<std::string>& words, Random& random) {
  const auto num = static_cast<size_t>(s.num);
  std::vector<std::string> list;
  list.reserve(num);
  const auto walkAll = [&words, &random, &list](size_t most) {
    for (const std::string* w : randomOrder(words, random.walk)) {
      if (most == 0) return;
      list.push_back(*w);
      --most;
    }
  };
  walkAll(words.size());
  const size_t count = list.size();
  if (!s.unique && count > 0 && count < num) {
    for (size_t pass = 1; pass < num / count; ++pass) walkAll(count);
    walkAll(num - list.size());
  }
  if (!lists.prosignWords.empty()) {
    HeldList held{std::move(list), 0, 0};
    held.length = static_cast<int64_t>(held.head.size());
    mixProsigns(s, lists, held, false, random);
    list = std::move(held.head);
  }
  std::vector<std::string> final;
  final.reserve(list.size());
  for (size_t i : random.shuffler.perm(list.size())) final.push_back(std::move(list[i]));
  return final;
}

std::vector<std::string> headCopyRuns(const Settings& s, const Lists& lists,
                                      const std::unordered_set<std::string>& words,
                                      Random& random) {
  const auto num = static_cast<size_t>(s.num);
  std::vector<std::string> list;
  list.reserve(words.size());
  for (const std::string* w : randomOrder(words, random.walk)) list.push_back(*w);
  size_t wordCount = list.size();
  if (!lists.prosignWords.empty()) {
    HeldList held{std::move(list), static_cast<int64_t>(wordCount), 0};
    mixProsigns(s, lists, held, false, random);
    // The last words made room for the prosigns, which come after the rest.
    wordCount -= lists.prosignWords.size();
    list = std::move(held.head);
  }
  // A prosign is one symbol to the ear, so it starts the runs.
  std::map<size_t, std::vector<std::string>> byLength;
  for (size_t i = 0; i < list.size(); ++i)
    byLength[i < wordCount ? countChars(list[i]) : 1].push_back(std::move(list[i]));
  std::vector<std::string> out;
  out.reserve(num);
  bool any = true;
  while (out.size() < num && any) {
    any = false;
    for (auto& [length, ofLength] : byLength) {
      if (ofLength.empty() || out.size() == num) continue;
      any = true;
      const auto i = static_cast<size_t>(random.rng.rand(static_cast<int64_t>(ofLength.size())));
      out.push_back(ofLength[i]);
      if (s.unique) {
        ofLength[i] = std::move(ofLength.back());
        ofLength.pop_back();
      }
    }
  }
  return out;
}

}  // namespace kc
