// The normalisers of word and text files: raw bytes in, practice tokens
// out, equal to lower-casing, cleaning, upper-casing and splitting the
// whole text at once. One streams text of any length holding only a few
// characters; the other does one raw token (text between ASCII white
// space) at a time, quickly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "util/replacer.h"

namespace kc {

struct CleanupKeyStarts;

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
  std::string pending_;    // raw bytes not yet decoded
  std::u32string window_;  // lower-cased characters awaiting the clean-up
  std::string token_;      // the token being built, upper-cased UTF-8
  size_t tokenChars_ = 0;
  bool tooLong_ = false;
};

// Normalises one raw token whole, as TokenNormalizer would if fed it
// alone. Keeps its buffers from token to token.
class RawTokenNormalizer {
 public:
  RawTokenNormalizer();

  // Calls emit(token, tooLong) for each token, in order.
  template <typename Emit>
  void run(std::string_view raw, Emit&& emit) {
    lowerAll(raw);
    token_.clear();
    size_t chars = 0;
    bool tooLong = false;
    const auto put = [&](char32_t c) {
      const char32_t upper = upperOf(c);
      if (upper == kSpace) {
        if (chars > 0) emit(std::string_view(token_), tooLong);
        token_.clear();
        chars = 0;
        tooLong = false;
      } else if (chars < kMaxTokenChars) {
        if (upper < 0x80) {
          token_.push_back(static_cast<char>(upper));
        } else {
          appendWide(upper);
        }
        ++chars;
      } else {
        tooLong = true;
      }
    };
    const size_t size = lower_.size();
    for (size_t j = 0; j < size;) {
      const char32_t c = lower_[j];
      // Most characters begin no key: one look in the index says so.
      if (c >= 0x80 || keyCount_[c] == 0) {
        put(c);
        ++j;
        continue;
      }
      std::string_view value;
      const size_t used = cleanupAt(j, value);
      if (used == 0) {
        put(c);
        ++j;
        continue;
      }
      for (char v : value) put(static_cast<unsigned char>(v));
      j += used;
    }
    if (chars > 0) emit(std::string_view(token_), tooLong);
  }

 private:
  // Stands for every white-space character after upper-casing.
  static constexpr char32_t kSpace = 0xFFFFFFFF;
  void lowerAll(std::string_view raw);
  // The upper-case form of c, or kSpace.
  static char32_t upperOf(char32_t c) {
    if (c < 0x80) {
      if (c == ' ' || (c >= '\t' && c <= '\r')) return kSpace;
      return c >= 'a' && c <= 'z' ? c - 32 : c;
    }
    return upperWide(c);
  }
  static char32_t upperWide(char32_t c);
  // The length of the clean-up key at lower_[j] with its replacement; 0
  // when none begins there.
  size_t cleanupAt(size_t j, std::string_view& value) const;
  void appendWide(char32_t c);

  const uint8_t* keyCount_;  // per ASCII character, the keys beginning with it
  const CleanupKeyStarts* starts_;
  const std::vector<Replacer::Pair>* table_;
  std::u32string lower_;
  std::string token_;
};

}  // namespace kc
