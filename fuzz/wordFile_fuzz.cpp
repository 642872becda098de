// Word and text files: the streaming clean-up and the whole-token clean-up
// must equal the stages done on the whole text, the class test must judge
// every token as the regular expression does, and the token scan must not
// depend on how the file is cut into chunks.
#include <sstream>

#include "fuzzRun.h"
#include "util/replacer.h"
#include "util/utf8.h"
#include "wordfile/cleanup.h"
#include "wordfile/normalizer.h"
#include "wordfile/patterns.h"
#include "wordfile/tokenScanner.h"

namespace {

std::vector<std::pair<std::string, bool>> streamed(const std::string& text, size_t piece) {
  std::vector<std::pair<std::string, bool>> out;
  kc::TokenNormalizer n([&out](std::string_view t, bool tooLong) { out.emplace_back(t, tooLong); });
  for (size_t i = 0; i < text.size(); i += piece) n.feed(std::string_view(text).substr(i, piece));
  n.finish();
  return out;
}

const kc::TokenMatcher& scanMatcher() {
  static const kc::TokenMatcher m(
      kc::textPattern(U"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,?", 1, 8));
  return m;
}

std::vector<std::string> scanned(const std::string& text, const kc::ScanLimits& limits) {
  struct Recorder : kc::TokenVisitor {
    bool accept(const kc::Word& w) override {
      tokens.emplace_back(w.text);
      return true;
    }
    std::vector<std::string> tokens;
  } r;
  std::istringstream in(text);
  kc::scanTokens(in, scanMatcher(), 1, r, limits);
  return r.tokens;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  static const kc::Replacer cleanup(kc::cleanupTable());
  std::vector<std::pair<std::string, bool>> whole;
  // Typographic quotes are folded to plain ones before the clean-up.
  std::u32string folded = kc::decodeUtf8(kc::toLower(text));
  for (char32_t& c : folded) c = kc::foldQuote(c);
  for (const std::string& t : kc::splitFields(kc::toUpper(cleanup.apply(kc::encodeUtf8(folded))))) {
    const std::u32string chars = kc::decodeUtf8(t);
    const bool tooLong = chars.size() > kc::kMaxTokenChars;
    whole.emplace_back(kc::encodeUtf8(chars.substr(0, kc::kMaxTokenChars)), tooLong);
  }
  for (size_t piece : {size_t{1}, size_t{3}, text.size() + 1})
    if (streamed(text, piece) != whole) __builtin_trap();
  // The input without ASCII white space is one raw token.
  if (text.find_first_of(" \t\n\v\f\r") == std::string::npos) {
    static kc::RawTokenNormalizer raw;
    std::vector<std::pair<std::string, bool>> tokens;
    raw.run(text, [&tokens](std::string_view t, bool tooLong) { tokens.emplace_back(t, tooLong); });
    if (tokens != whole) __builtin_trap();
  }
  static std::u32string wordList = U"AB?<^\u00C9";
  static const kc::TokenMatcher matchers[] = {
      kc::TokenMatcher(kc::wordPattern(wordList, 1, 4)),
      kc::TokenMatcher(kc::textPattern(U"KMURESNAPTLWI.JZ=FOY,VG5/Q92H38B?47C1D60X", 0, 6)),
  };
  for (const auto& [token, tooLong] : whole)
    for (const kc::TokenMatcher& m : matchers)
      if (m.classify(token, tooLong) != m.classifyByRegex(token, tooLong)) __builtin_trap();
  const std::vector<std::string> scan = scanned(text, kc::ScanLimits{.chunkBytes = 4096});
  if (scan != scanned(text, kc::ScanLimits{.chunkBytes = 5})) __builtin_trap();
  // The scan takes shortcuts for plain and marked ASCII tokens: it must
  // accept exactly the tokens of the whole-text stages that fit.
  std::vector<std::string> accepted;
  for (const auto& [token, tooLong] : whole)
    if (scanMatcher().classify(token, tooLong) == kc::Verdict::kAccept) accepted.push_back(token);
  if (scan != accepted) __builtin_trap();
  return 0;
}
