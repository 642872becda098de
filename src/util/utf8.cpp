/*
 * Converts between UTF-8 bytes and code points, and builds text helpers on that. decodeUtf8At is
 * the one decoder: it takes ASCII directly and hands anything else to utf8proc. On failure it
 * returns U+FFFD and steps one byte, so every loop that calls it always advances. Counting, case
 * mapping, trimming and field splitting all walk the text through it, while appendUtf8 writes code
 * points back.
 */
#include "util/utf8.h"

#include <utf8proc.h>

namespace kc {

// Precondition: i < text.size(). A utf8proc result of zero or less, or a negative code point,
// means no valid sequence starts at i.
char32_t decodeUtf8At(std::string_view text, size_t& i) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  utf8proc_int32_t cp = 0;
  const auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + i),
                                  static_cast<utf8proc_ssize_t>(text.size() - i), &cp);
  if (n <= 0 || cp < 0) {
    ++i;
    return 0xFFFD;
  }
  i += static_cast<size_t>(n);
  return static_cast<char32_t>(cp);
}

std::u32string decodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) out.push_back(decodeUtf8At(text, i));
  return out;
}

// Picks the form by range. For example, U+00E9 is below 0x800, so it gives 0xC0|3 = 0xC3 and
// 0x80|0x29 = 0xA9. Values of 0x110000 and above are written as U+FFFD.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x110000) {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    appendUtf8(out, 0xFFFD);
  }
}

std::string encodeUtf8(std::u32string_view chars) {
  std::string out;
  // Reserves one byte per code point, the fewest the encoding can need.
  out.reserve(chars.size());
  for (char32_t c : chars) appendUtf8(out, c);
  return out;
}

size_t countChars(std::string_view text) {
  size_t n = 0;
  // Each decode call is one character, so an invalid byte counts as one: "a", byte 0xFF, "b" gives
  // 3.
  for (size_t i = 0; i < text.size(); ++n) decodeUtf8At(text, i);
  return n;
}

char32_t upperChar(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  // The sharp s has no single-character capital in the simple mapping;
  // turning it into U+1E9E would surprise every German word list.
  if (c == 0xDF) return c;
  return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c)));
}

char32_t lowerChar(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
}

namespace {

// ASCII bytes are mapped without decoding. The rest is decoded, mapped and re-encoded, so an
// invalid byte comes out as the three bytes of U+FFFD and the output can be longer than the
// reserve.
template <char32_t (*Map)(char32_t)>
std::string mapCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(Map(b)));
      ++i;
    } else {
      appendUtf8(out, Map(decodeUtf8At(text, i)));
    }
  }
  return out;
}

}  // namespace

std::string toUpper(std::string_view text) { return mapCase<upperChar>(text); }
std::string toLower(std::string_view text) { return mapCase<lowerChar>(text); }

bool isSpace(char32_t c) {
  // The ASCII blanks are space plus tab through carriage return (9 to 13).
  if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
  if (c == 0x85 || c == 0xA0) return true;
  // Values beyond the last code point are never passed to utf8proc.
  if (c > 0x10FFFF) return false;
  const auto cat = utf8proc_category(static_cast<utf8proc_int32_t>(c));
  return cat == UTF8PROC_CATEGORY_ZS || cat == UTF8PROC_CATEGORY_ZL || cat == UTF8PROC_CATEGORY_ZP;
}

// Scans the whole text forward, since decodeUtf8At only steps forward. lastKeptEnd is the byte
// just after the last non-space character. An empty text, or one of only spaces, returns an empty
// string.
std::string trimSpace(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  // Walk forward by characters; find the last non-space end.
  size_t firstKept = std::string_view::npos;
  size_t lastKeptEnd = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    const char32_t c = decodeUtf8At(text, i);
    if (!isSpace(c)) {
      if (firstKept == std::string_view::npos) firstKept = start;
      lastKeptEnd = i;
    }
  }
  if (firstKept == std::string_view::npos) return {};
  begin = firstKept;
  end = lastKeptEnd;
  return std::string(text.substr(begin, end - begin));
}

std::vector<std::string> splitFields(std::string_view text) {
  std::vector<std::string> fields;
  size_t fieldStart = std::string_view::npos;
  // fieldStart is npos between fields. A space closes an open field and a non-space opens one; for
  // example, "  ab  c" gives "ab" and "c".
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    const char32_t c = decodeUtf8At(text, i);
    if (isSpace(c)) {
      if (fieldStart != std::string_view::npos) {
        fields.emplace_back(text.substr(fieldStart, start - fieldStart));
        fieldStart = std::string_view::npos;
      }
    } else if (fieldStart == std::string_view::npos) {
      fieldStart = start;
    }
  }
  // A field still open at the end of the text is kept.
  if (fieldStart != std::string_view::npos) fields.emplace_back(text.substr(fieldStart));
  return fields;
}

// Every separator ends a part, so n separators give n+1 parts. For example, "a,,b" split at ','
// gives "a", "" and "b", and an empty text gives one empty part.
std::vector<std::string> splitAt(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t pos = text.find(separator, start);
    if (pos == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, pos - start));
    start = pos + 1;
  }
}

}  // namespace kc
