#include "modes/words.h"
#include "core/refusal.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <ostream>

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

// How much of a word file the advice on its first plain words reads again:
// a large file shows its vocabulary long before its end, and the practice
// itself waits for the advice.
constexpr uint64_t kAdviceBytes = uint64_t{8} << 20;

// The earliest lesson with a plain word of the file, over the tokens a
// scan with every lesson character from the first selected one accepts:
// a word's lesson is that of its latest character. Stops at the lesson
// right after the selected ones, since none comes sooner, and past the
// first kAdviceBytes of the file.
class FirstPlainWordLesson : public TokenVisitor {
 public:
  FirstPlainWordLesson(std::u32string_view order, int64_t next) : order_(order), next_(next) {
    // The earliest lesson stays the earliest: a word met again changes
    // nothing, and the scan skips repeats.
    repeatsChangeNothing = true;
    for (size_t i = order.size(); i-- > 0;)
      if (order[i] < 0x80) lessonOfAscii_[order[i]] = static_cast<int32_t>(i + 1);
  }
  bool accept(const Word& word) override {
    if (word.offset >= kAdviceBytes) return false;
    if (hasProsignShape(word.text)) return true;
    int64_t latest = 0;
    for (size_t i = 0; i < word.text.size();) {
      int64_t lesson = 0;
      if (const auto byte = static_cast<unsigned char>(word.text[i]); byte < 0x80) {
        lesson = lessonOfAscii_[byte];
        ++i;
      } else if (const size_t at = order_.find(decodeUtf8At(word.text, i));
                 at != std::u32string_view::npos) {
        lesson = static_cast<int64_t>(at) + 1;
      }
      if (lesson == 0) return true;
      latest = std::max(latest, lesson);
    }
    if (found == 0 || latest < found) found = latest;
    return found > next_;
  }
  int64_t found = 0;  // 1 for the first lesson; 0 while none is found

 private:
  std::u32string_view order_;
  int64_t next_;
  int32_t lessonOfAscii_[0x80] = {};  // 0: in no lesson
};

// Word practice whose words are all prosigns of the file says so, with the
// lesson from which the file gives plain words. Only then is the file read
// a second time: the usual scan pays nothing for it.
void noteOnlyProsigns(const Settings& s, const Lists& lists, const std::vector<std::string>& kept,
                      std::ostream& notes) {
  if (kept.empty() || wordsFromInList(s)) return;
  if (!std::all_of(kept.begin(), kept.end(),
                   [](const std::string& w) { return hasProsignShape(w); }))
    return;
  const std::u32string_view order(lists.lessonOrder);
  const int64_t last = static_cast<int64_t>(order.size());
  int64_t found = 0;
  if (s.lessonMax + 1 < last) {
    std::u32string later(order.substr(static_cast<size_t>(s.lessonMin)));
    const TokenMatcher matcher(wordPattern(later, s.inLenMin, s.inLenMax));
    FirstPlainWordLesson first(order, s.lessonMax + 2);
    std::ifstream in;
    std::string error;
    if (openInput(s.inFile, in, error)) scanTokens(in, matcher, 0, first);
    found = first.found;
  }
  // A small sample can hold only prosigns of a file whose plain words fit.
  if (found != 0 && found <= s.lessonMax + 1) return;
  const std::string lesson = s.lesson.find(':') == std::string::npos
                                 ? std::to_string(found)
                                 : std::to_string(s.lessonMin + 1) + ":" + std::to_string(found);
  notes << fillIn("Note: of the words of <%s> only prosigns fit -lesson=%s (%s). ",
                  {s.inFile, s.lesson, prosignText(lists.lessonChars)})
        << (found > 0 ? fillIn("Its first plain words fit -lesson=%s.\n", {lesson})
                      : fillIn("No lesson gives a plain word of it with %d to %d "
                               "characters (-inLen).\n",
                               {std::to_string(s.inLenMin), std::to_string(s.inLenMax)}));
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

std::vector<std::string> practiceWords(const Settings& s, Lists& lists, Random& random,
                                       std::ostream* notes) {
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

  if (s.ordered) {
    std::vector<std::string> words = orderedWords(s, lists, random, in, matcher);
    if (notes != nullptr) noteOnlyProsigns(s, lists, words, *notes);
    return words;
  }

  DistinctSample sample(static_cast<size_t>(s.num));
  scanFileTokens(s.inFile, in, matcher, random.walk.next63(), sample);
  const std::vector<std::string> kept = sample.words();
  if (notes != nullptr) noteOnlyProsigns(s, lists, kept, *notes);
  const std::unordered_set<std::string> words(kept.begin(), kept.end());
  // Runs of growing length have nothing to grow from without words, and
  // an empty text would tell the learner nothing.
  if (words.empty() && (s.mixedMode == 0 || s.headCopy == 1))
    endRun(kExitOk, std::string(kNothingMatched) + std::string(sample.unmatched ? kSomeText : "") +
                        nothingMatchedHint(s, lists, s.inFile));
  if (s.headCopy == 1) return headCopyRuns(s, lists, words, random);
  return fillArray(s, lists, words, random);
}

std::string wordPractice(const Settings& s, const Lists& lists, Random& random, Console& console) {
  Lists withProsigns = lists;
  std::vector<std::string> words = practiceWords(s, withProsigns, random, &console.err);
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
