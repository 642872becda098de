#include "util/quote.h"

#include <cstdint>

#include <utf8proc.h>

#include "util/utf8.h"

namespace kc {

namespace {

void appendHex(std::string& out, char kind, uint32_t value, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('\\');
  out.push_back(kind);
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    out.push_back(kHex[(value >> shift) & 15]);
}

// Letters, marks, numbers, punctuation and symbols print; separators,
// controls and unassigned code points do not.
bool isPrintable(char32_t c) {
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_CC:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_CS:
    case UTF8PROC_CATEGORY_CO:
    case UTF8PROC_CATEGORY_CN:
    case UTF8PROC_CATEGORY_ZS:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
      return false;
    default:
      return true;
  }
}

}  // namespace

std::string quoteText(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\a':
        out += "\\a";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\v':
        out += "\\v";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          appendHex(out, 'x', c, 2);
        } else if (c < 0x80) {
          out.push_back(static_cast<char>(c));
        } else {
          // Bytes that are not UTF-8 would garble the terminal: each one is
          // shown as \xNN; characters that print nothing as \uNNNN.
          const size_t start = i;
          const char32_t ch = decodeUtf8At(text, i);
          if (ch == 0xFFFD && i - start == 1) {
            appendHex(out, 'x', c, 2);
          } else if (!isPrintable(ch)) {
            appendHex(out, ch < 0x10000 ? 'u' : 'U', ch, ch < 0x10000 ? 4 : 8);
          } else {
            out.append(text, start, i - start);
          }
          --i;  // the loop steps past the last byte
        }
    }
  }
  out += "\"";
  return out;
}

std::string escapedText(std::string_view text) {
  const std::string quoted = quoteText(text);
  return quoted.substr(1, quoted.size() - 2);
}

}  // namespace kc
