#include "score/symbols.h"

#include <utf8proc.h>

#include "core/exitCodes.h"
#include "core/refusal.h"
#include "output/tutor.h"
#include "prosigns/prosign.h"
#include "prosigns/prosignCodes.h"
#include "util/utf8.h"

namespace kc {

namespace {

// Zero, settled here once. Keys written by this program show zero as the
// slashed "Ø"; learners type "0", "Ø"/"ø", or a look-alike such as the
// empty-set or diameter sign. All of these are the digit. The letter O is
// always the letter: Morse sends O (---) and zero (-----) differently, so
// an O copied for a zero (or the other way round) is a real copying error.
constexpr char32_t kZeroForms[] = {U'0', U'\u00D8', U'\u00F8', U'\u2205', U'\u2300'};

// Inside the program a prosign is a punctuation character ("(" is AS, "$"
// is VE, "[" is SK). The same punctuation written in a key or a copy is
// that character, not a prosign, so it gets a symbol of its own here, in a
// private-use block that nobody types.
constexpr char32_t kLiteralBase = 0x10FF00;

bool isAsciiLetter(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }
bool isAsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Refuses what is not text: a NUL or another control character (other
// than the white space of ordinary text) means a binary file; a byte
// sequence that is not UTF-8 is named by its line and column.
void checkText(std::string_view text, std::string_view what) {
  size_t line = 1;
  size_t column = 1;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      const bool blank = b == '\t' || b == '\n' || b == '\v' || b == '\f' || b == '\r';
      if ((b < 0x20 && !blank) || b == 0x7F) {
        throw Refusal{kExitScoreInput, "\nError: the " + std::string(what) +
                                           " is not text (a control byte at line " +
                                           std::to_string(line) + ", column " +
                                           std::to_string(column) + "): is it a binary file?\n"};
      }
      if (b == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
      ++i;
      continue;
    }
    utf8proc_int32_t cp = 0;
    const auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + i),
                                    static_cast<utf8proc_ssize_t>(text.size() - i), &cp);
    if (n <= 0 || cp < 0) {
      throw Refusal{kExitScoreInput, "\nError: the " + std::string(what) +
                                         " is not UTF-8 text (an invalid byte at line " +
                                         std::to_string(line) + ", column " +
                                         std::to_string(column) +
                                         "). Save it as UTF-8 and try again.\n"};
    }
    i += static_cast<size_t>(n);
    ++column;
  }
}

// The internal code of a prosign written "<XX>", "<SOS>", "^XX" or "^SOS"
// at chars[i], and its length; 0 when none starts there.
char32_t prosignAt(const std::u32string& chars, size_t i, size_t& length) {
  const bool caret = chars[i] == U'^';
  for (size_t letters : {size_t{2}, size_t{3}}) {
    const size_t end = i + 1 + letters;  // one past the letters
    if (end > chars.size()) break;
    std::string angle = "<";
    bool ok = true;
    for (size_t k = i + 1; k < end; ++k) {
      if (!isAsciiLetter(chars[k])) {
        ok = false;
        break;
      }
      angle.push_back(static_cast<char>(upperChar(chars[k])));
    }
    if (!ok) break;
    angle.push_back('>');
    if (!caret && (end >= chars.size() || chars[end] != U'>')) continue;
    if (!ckProsign(angle)) continue;
    const std::string code = prosignToCode(angle);
    if (code.size() != 1) continue;
    length = 1 + letters + (caret ? 0 : 1);
    return static_cast<unsigned char>(code[0]);
  }
  return 0;
}

// The prosign or accented letter unixcw's cw sends for a combination
// "[BT]" or "[AA]" at chars[i] (as this program writes them for cw), and
// its length; 0 when none starts there.
char32_t combinationAt(const std::u32string& chars, size_t i, size_t& length) {
  const size_t close = chars.find(U']', i + 1);
  if (close == std::u32string::npos || close - i < 3 || close - i > 4) return 0;
  std::string letters;
  for (size_t k = i + 1; k < close; ++k) {
    if (!isAsciiLetter(chars[k])) return 0;
    letters.push_back(static_cast<char>(upperChar(chars[k])));
  }
  length = close - i + 1;
  if (const TutorProfile* cw = findTutor("cw")) {
    for (const Spelling& spelled : cw->spelled) {
      if (spelled.written == "[" + letters + "]") return spelled.letter;
    }
  }
  const std::string angle = "<" + letters + ">";
  if (!ckProsign(angle)) return 0;
  const std::string code = prosignToCode(angle);
  return code.size() == 1 ? static_cast<unsigned char>(code[0]) : 0;
}

}  // namespace

bool isZeroForm(char32_t c) {
  for (char32_t z : kZeroForms) {
    if (c == z) return true;
  }
  return false;
}

std::u32string toSymbols(std::string_view text, std::string_view what, bool prosignCodes) {
  checkText(text, what);
  const std::u32string chars = decodeUtf8(text);
  std::u32string out;
  out.reserve(chars.size());
  bool gap = false;
  auto emit = [&](char32_t symbol) {
    if (gap && !out.empty()) out.push_back(kGap);
    gap = false;
    out.push_back(symbol);
  };
  for (size_t i = 0; i < chars.size();) {
    const char32_t c = chars[i];
    if (isSpace(c) || c == U'\uFEFF') {
      gap = true;
      ++i;
      continue;
    }
    if (c == U'|') {
      // A web tutor's command ("|S250" pauses 250 ms) is never copied; it
      // stands where the tutor pauses, so it parts items like a space.
      ++i;
      if (i < chars.size() && isAsciiLetter(chars[i])) ++i;
      while (i < chars.size() && isAsciiDigit(chars[i])) ++i;
      gap = true;
      continue;
    }
    if (c == U'<' || c == U'^' || c == U'[') {
      size_t length = 0;
      const char32_t code =
          c == U'[' ? combinationAt(chars, i, length) : prosignAt(chars, i, length);
      if (code != 0) {
        emit(code);
        i += length;
        continue;
      }
    }
    ++i;
    if (isZeroForm(c)) {
      emit(U'0');
    } else if (c == U'=') {
      emit(U'{');
    } else if (c == U'+') {
      emit(U')');
    } else if (isProsignCode(c)) {
      emit(prosignCodes ? c : kLiteralBase + c);
    } else {
      emit(upperChar(c));
    }
  }
  return out;
}

std::string symbolText(char32_t symbol, bool plainZero) {
  if (symbol == U'0') return plainZero ? "0" : "Ø";
  if (symbol >= kLiteralBase && symbol < kLiteralBase + 0x80) {
    return std::string(1, static_cast<char>(symbol - kLiteralBase));
  }
  if (isProsignCode(symbol)) return codeToProsign(std::string(1, static_cast<char>(symbol)));
  std::string out;
  appendUtf8(out, symbol);
  return out;
}

size_t symbolWidth(char32_t symbol) {
  if (symbol != U'0' && isProsignCode(symbol)) return symbolText(symbol).size();
  return 1;
}

char32_t symbolFromText(std::string_view text) {
  const std::u32string symbols = toSymbols(text, "progress file");
  return symbols.size() == 1 ? symbols[0] : 0;
}

std::string symbolHash(std::u32string_view symbols) {
  uint64_t h = 0xcbf29ce484222325ULL;
  const std::string bytes = encodeUtf8(symbols);
  for (unsigned char b : bytes) {
    h ^= b;
    h *= 0x100000001b3ULL;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int k = 15; k >= 0; --k) {
    out[static_cast<size_t>(k)] = kHex[h & 0xF];
    h >>= 4;
  }
  return out;
}

}  // namespace kc
