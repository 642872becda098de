// The streaming normaliser of word and text files: raw bytes in, practice
// tokens out, equal to lower-casing, cleaning, upper-casing and splitting
// the whole text at once, with only a few characters held at any time.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace kc {

// A token longer than this (in characters) can match no character list, so
// it is not kept in full however long it is.
inline constexpr size_t kMaxTokenChars = 64;

// Streams raw bytes through lower-casing (invalid UTF-8 becomes U+FFFD),
// the clean-up table, upper-casing and the split at white space, emitting
// each finished token. The result equals doing each stage on the whole text
// at once, however the bytes are cut into pieces.
class TokenNormalizer {
 public:
  // Receives a token (at most kMaxTokenChars characters) and whether the
  // token really was longer.
  using Emit = std::function<void(std::string_view token, bool tooLong)>;

  explicit TokenNormalizer(Emit emit) : emit_(std::move(emit)) {}
  void feed(std::string_view bytes);
  // Ends the text: flushes what is pending and the last token.
  void finish();

 private:
  void decodePending(bool atEnd);
  void cleanStep();
  void tokenChar(char32_t c);
  void endToken();

  Emit emit_;
  std::string pending_;      // raw bytes not yet decoded
  std::u32string window_;    // lower-cased characters awaiting the clean-up
  std::string token_;        // the token being built, upper-cased UTF-8
  size_t tokenChars_ = 0;
  bool tooLong_ = false;
};

}  // namespace kc
