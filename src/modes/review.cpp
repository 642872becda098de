#include "modes/review.h"
#include "core/refusal.h"

#include <optional>
#include <ostream>

#include "output/output.h"
#include "util/utf8.h"

namespace kc {

namespace {

constexpr int64_t kNoDraw = 999;
constexpr int kSingleGroups = 8;
constexpr int kPairGroups = 10;
constexpr int kPoolGroups = 20;
constexpr int kLongGroups = 31;
constexpr size_t kLongLineEvery = 5;

// The drill under construction. `lastDraw` is shared by the drills so that
// a length or pick never repeats the draw just before it: neighbouring
// groups differ in length and neighbouring picks differ in position.
class Drill {
 public:
  Drill(Rng& rng, std::optional<std::string> header, const std::optional<std::string>& trailer)
      : rng_(rng), header_(std::move(header)), lineEnd_(trailer.value_or("") + "\n") {}

  void fiveLine(char32_t c) {
    if (header_) text_ += *header_ + "\n";
    appendRun(c, 5);
    text_.push_back(' ');
    appendRun(c, 5);
    text_.push_back(' ');
    text_ += lineEnd_;
  }

  void singleLine(char32_t c, bool first) {
    for (int g = 0; g < kSingleGroups; ++g) {
      appendRun(c, drawUnlike(3) + 2);
      text_.push_back(' ');
    }
    text_ += lineEnd_;
    if (first) text_.push_back('\n');
    lastDraw_ = kNoDraw;
  }

  void pairLine(char32_t c, char32_t partner) {
    for (int g = 0; g < kPairGroups; ++g) {
      for (int64_t count = 0; count <= drawUnlike(5) + 2; ++count)
        appendUtf8(text_, drawUnlike(2) == 0 ? partner : c);
      text_.push_back(' ');
    }
    text_ += lineEnd_;
    lastDraw_ = kNoDraw;
  }

  void endBlock(const std::u32string& pool, bool withLongLine) {
    const auto size = static_cast<int64_t>(pool.size());
    for (int g = 0; g < kPoolGroups; ++g) {
      for (int64_t count = 0; count <= drawUnlike(4) + 2; ++count)
        appendUtf8(text_, pool[static_cast<size_t>(rng_.rand(size))]);
      text_.push_back(' ');
    }
    text_ += lineEnd_;
    if (withLongLine) {
      text_.push_back('\n');
      if (header_) text_ += *header_ + *header_ + "\n";
      for (int g = 0; g < kLongGroups; ++g) {
        for (int64_t count = 0; count <= rng_.rand(7) + 2; ++count)
          appendUtf8(text_, pool[static_cast<size_t>(drawUnlike(size))]);
        text_.push_back(' ');
      }
      text_ += lineEnd_;
    }
    lastDraw_ = kNoDraw;
    text_.push_back('\n');
  }

  std::string take() { return std::move(text_); }

 private:
  // n must be at least 2, or the draw could never differ from the last.
  int64_t drawUnlike(int64_t n) {
    int64_t v = rng_.rand(n);
    while (v == lastDraw_) v = rng_.rand(n);
    lastDraw_ = v;
    return v;
  }

  void appendRun(char32_t c, int64_t times) {
    for (int64_t k = 0; k < times; ++k) appendUtf8(text_, c);
  }

  Rng& rng_;
  std::optional<std::string> header_;
  std::string lineEnd_;
  std::string text_;
  int64_t lastDraw_ = kNoDraw;
};

// Asks whether the characters of the lessons before the selected range
// join the mixed lines; returns them when the answer is "y".
std::u32string askToInclude(const Settings& s, const Lists& lists, Console& console) {
  if (s.lessonMin == 0) return {};
  const std::u32string earlier = lists.lessonOrder.substr(0, static_cast<size_t>(s.lessonMin));
  console.msg() << fillIn("\nInclude characters BEFORE lesson: %d in summary?\n",
                          {std::to_string(s.lessonMin + 1)})
                << fillIn("They are: %s\n", {renderText(encodeUtf8(earlier), false)})
                << "\nEnter \"y\", for yes include them: ";
  const std::string answer = readWord(console);
  console.msg() << "\n";
  return answer == "y" ? earlier : std::u32string();
}

}  // namespace

std::string review(const Settings& s, const Lists& lists, Random& random, Console& console) {
  const auto& delimiters = lists.delimiterList;
  std::optional<std::string> header;
  std::optional<std::string> trailer;
  if (delimiters.size() == 1 || delimiters.size() == 2) header = renderText(delimiters[0], false);
  if (delimiters.size() == 2) trailer = renderText(delimiters[1], false);

  const std::u32string selection = decodeUtf8(lists.cgList);
  if (selection.empty())
    refuse(kExitFailure, "\nError: the review option requires a non-empty cglist\n");
  std::u32string pool = askToInclude(s, lists, console);

  Drill drill(random.rng, header, trailer);
  // The character after a 0 is paired with the last character before the
  // 0. A leading 0 has nothing before it, so the character after it gets
  // no pair line rather than a pair with a character that does not exist.
  std::optional<char32_t> current;
  std::optional<char32_t> partner;
  for (size_t i = 0; i < selection.size(); ++i) {
    if (current != U'0') partner = current;
    const char32_t c = selection[i];
    current = c;
    pool.push_back(c);
    drill.fiveLine(c);
    drill.singleLine(c, i == 0);
    if (i > 0 && partner) drill.pairLine(c, *partner);
    if (i > 0) drill.endBlock(pool, i % kLongLineEvery == 0);
  }
  return drill.take();
}

}  // namespace kc
