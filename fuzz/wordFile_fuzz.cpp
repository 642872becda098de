// Word and text files: the streaming clean-up must equal the stages done on
// the whole text, and the token scan must not depend on how the file is cut
// into chunks or on the cache budget.
#include <sstream>

#include "fuzzRun.h"
#include "util/replacer.h"
#include "util/utf8.h"
#include "wordfile/cleanup.h"
#include "wordfile/normalizer.h"
#include "wordfile/tokenScanner.h"

namespace {

std::vector<std::pair<std::string, bool>> streamed(const std::string& text, size_t piece) {
  std::vector<std::pair<std::string, bool>> out;
  kc::TokenNormalizer n([&out](std::string_view t, bool tooLong) { out.emplace_back(t, tooLong); });
  for (size_t i = 0; i < text.size(); i += piece) n.feed(std::string_view(text).substr(i, piece));
  n.finish();
  return out;
}

std::vector<std::string> scanned(const std::string& text, const kc::ScanLimits& limits) {
  struct Recorder : kc::TokenVisitor {
    bool accept(kc::Word& w) override {
      tokens.push_back(w.text);
      return true;
    }
    std::vector<std::string> tokens;
  } r;
  std::istringstream in(text);
  static const kc::TokenMatcher m(
      kc::textPattern(U"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,?", 1, 8));
  kc::scanTokens(in, m, 1, r, limits);
  return r.tokens;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  static const kc::Replacer cleanup(kc::cleanupTable());
  std::vector<std::pair<std::string, bool>> whole;
  for (const std::string& t : kc::splitFields(kc::toUpper(cleanup.apply(kc::toLower(text))))) {
    const std::u32string chars = kc::decodeUtf8(t);
    const bool tooLong = chars.size() > kc::kMaxTokenChars;
    whole.emplace_back(kc::encodeUtf8(chars.substr(0, kc::kMaxTokenChars)), tooLong);
  }
  for (size_t piece : {size_t{1}, size_t{3}, text.size() + 1})
    if (streamed(text, piece) != whole) __builtin_trap();
  if (scanned(text, kc::ScanLimits{.chunkBytes = 4096}) !=
      scanned(text, kc::ScanLimits{.chunkBytes = 5, .cacheBytes = 1}))
    __builtin_trap();
  return 0;
}
