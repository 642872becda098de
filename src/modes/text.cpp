/*
 * Text practice draws tokens from a text file, keeping only those made of the allowed characters
 * with a length in the inLen range. readStringsFile refuses on a missing file or character list,
 * builds one matcher, then either keeps the first num matches in file order or a random sample of
 * num. A short list is repeated cyclically up to num, an unordered one is shuffled, and any excess
 * is cut off. textPractice hands the result to shapeWords.
 */
#include "modes/text.h"
#include "core/refusal.h"

#include <fstream>

#include "modes/words.h"
#include "shaping/wordShaping.h"
#include "util/files.h"
#include "util/utf8.h"
#include "wordfile/patterns.h"
#include "wordfile/samplers.h"
#include "wordfile/tokenScanner.h"

namespace kc {

namespace {

constexpr std::string_view kNothingMatched =
    "\nThere is nothing to output.\nVerify options (or defaults) are not overly restrictive "
    "(inLen, inList, lesson).\nVerify your input file is sufficiently populated with matchable "
    "text.\n";
constexpr std::string_view kSomeText =
    "Your input file DID have some text, but nothing matched your criteria.\n";

}  // namespace

std::vector<std::string> readStringsFile(const Settings& s, const Lists& lists,
                                         Shuffler& shuffler) {
  if (s.textFile.empty())
    refuse(kExitFailure, "\nError: an text input file must be given to -textFile.\n");
  // A lesson picks the text characters instead of inList.
  const std::string& characters = wordsFromInList(s) ? lists.inList : lists.cgList;
  if (characters.empty())
    refuse(kExitFailure, "\nError: inList can't be empty or nothing gets matched.\n");
  std::ifstream in;
  std::string error;
  if (!openInput(s.textFile, in, error))
    refuse(kExitFailure, "\n" + error + " For file name <" + s.textFile + ">.\n");
  // The characters are decoded to code points first, so a multi-byte UTF-8 character counts as one
  // character, both in the pattern and in the inLen range.
  const TokenMatcher matcher(textPattern(decodeUtf8(characters), s.inLenMin, s.inLenMax));

  const auto num = static_cast<size_t>(s.num);
  std::vector<std::string> list;
  bool unmatched = false;
  if (s.ordered) {
    // Only the first num tokens can reach the output.
    FirstTokens first(num, false);
    scanTokens(in, matcher, 0, first);
    list = std::move(first.head);
    unmatched = first.unmatched;
  } else {
    // A uniform sample of num tokens, shuffled, is what shuffling them all
    // and keeping the first num gives.
    TokenSample sample(num, static_cast<uint64_t>(shuffler.rand(int64_t{1} << 62)));
    scanFileTokens(s.textFile, in, matcher, 0, sample);
    list = sample.items();
    unmatched = sample.unmatched;
  }
  if (list.empty())
    endRun(kExitOk, std::string(kNothingMatched) + std::string(unmatched ? kSomeText : "") +
                        nothingMatchedHint(s, lists, s.textFile));
  // Repeating cyclically: three matches a, b, c with num 7 become a b c a b c a.
  if (list.size() < num) fillCyclic(list, num);
  if (!s.ordered) {
    shuffler.reseedFromClock();
    shuffler.shuffle(list);
  }
  // With num 0 nothing is cut, so the list stays as the scan left it.
  if (num > 0 && list.size() > num) list.resize(num);
  return list;
}

std::string textPractice(const Settings& s, const Lists& lists, Random& random,
                         Console& /*console*/) {
  return shapeWords(s, lists, random, readStringsFile(s, lists, random.shuffler));
}

}  // namespace kc
