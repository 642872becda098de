/*
 * Turns practice text into Morse items from one table of characters and their dots and dashes,
 * which is checked at compile time to be sorted and is searched by halves after upper-casing.
 * KeyReader decodes the text one UTF-8 character at a time and tries, in order, a run of white
 * space, a "|S" pause, a prosign, and a single character. keysAnySymbol, unkeyableChars and
 * unkeyableMessage each start a fresh reader at the text's beginning. Only unkeyableMessage adds
 * wording of its own, and it leaves unchanged any text whose characters all have a code.
 */
#include "audio/morseCode.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

#include "util/utf8.h"

namespace kc {
namespace {

// The code views a string literal, which has static storage, so the view morseOf returns stays
// valid after the call.
struct MorseEntry {
  char32_t character;
  std::string_view code;
};

// Every keyable character, sorted by code point (morseOf searches it).
// Letters that share a code across languages share it here too (À and Å,
// Ä and Æ, ...). U+00D8 is not the Danish letter in practice text: the
// output writes every zero as a slashed zero "Ø", so it is keyed as 0.
constexpr auto kMorseTable = std::to_array<MorseEntry>({
    {U'!', "-.-.--"}, {U'"', ".-..-."}, {U'$', "...-..-"}, {U'&', ".-..."},  {U'\'', ".----."},
    {U'(', "-.--."},  {U')', "-.--.-"}, {U'+', ".-.-."},   {U',', "--..--"}, {U'-', "-....-"},
    {U'.', ".-.-.-"}, {U'/', "-..-."},  {U'0', "-----"},   {U'1', ".----"},  {U'2', "..---"},
    {U'3', "...--"},  {U'4', "....-"},  {U'5', "....."},   {U'6', "-...."},  {U'7', "--..."},
    {U'8', "---.."},  {U'9', "----."},  {U':', "---..."},  {U';', "-.-.-."}, {U'=', "-...-"},
    {U'?', "..--.."}, {U'@', ".--.-."}, {U'A', ".-"},      {U'B', "-..."},   {U'C', "-.-."},
    {U'D', "-.."},    {U'E', "."},      {U'F', "..-."},    {U'G', "--."},    {U'H', "...."},
    {U'I', ".."},     {U'J', ".---"},   {U'K', "-.-"},     {U'L', ".-.."},   {U'M', "--"},
    {U'N', "-."},     {U'O', "---"},    {U'P', ".--."},    {U'Q', "--.-"},   {U'R', ".-."},
    {U'S', "..."},    {U'T', "-"},      {U'U', "..-"},     {U'V', "...-"},   {U'W', ".--"},
    {U'X', "-..-"},   {U'Y', "-.--"},   {U'Z', "--.."},    {U'_', "..--.-"}, {U'À', ".--.-"},
    {U'Á', ".--.-"},  {U'Ä', ".-.-"},   {U'Å', ".--.-"},   {U'Æ', ".-.-"},   {U'Ç', "-.-.."},
    {U'È', ".-..-"},  {U'É', "..-.."},  {U'Ð', "..--."},   {U'Ñ', "--.--"},  {U'Ó', "---."},
    {U'Ö', "---."},   {U'Ø', "-----"},  {U'Ü', "..--"},    {U'Þ', ".--.."},  {U'ß', "...--.."},
    {U'Ą', ".-.-"},   {U'Ć', "-.-.."},  {U'Ĉ', "-.-.."},   {U'Ę', "..-.."},  {U'Ĝ', "--.-."},
    {U'Ĥ', "----"},   {U'Ĵ', ".---."},  {U'Ł', ".-..-"},   {U'Ń', "--.--"},  {U'Ś', "...-..."},
    {U'Ŝ', "...-."},  {U'Ŭ', "..--"},   {U'Ź', "--..-."},  {U'Ż', "--..-"},
});

// The strict comparison also rejects a repeated code point, so the search by halves finds at most
// one entry for a character.
constexpr bool sortedByCharacter() {
  for (size_t i = 1; i < kMorseTable.size(); ++i) {
    if (kMorseTable[i - 1].character >= kMorseTable[i].character) return false;
  }
  return true;
}
static_assert(sortedByCharacter(), "morseOf searches the table by halves");

// A prosign's letters must be single ASCII bytes, because prosignCode looks up each byte as a code
// point; a byte of a multi-byte character fails this test.
bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The letters run together with no gap between them, as a prosign is sent.
std::string prosignCode(std::string_view letters) {
  std::string code;
  // Only letters that passed isAsciiLetter get here, and morseOf upper-cases them to A to Z, each
  // of which has an entry. For example, "SK" gives "..." + "-.-" = "...-.-".
  for (char letter : letters) code += *morseOf(static_cast<unsigned char>(letter));
  return code;
}

// Length of the letters of a prosign at pos ("<" 2 or 3 letters ">", or
// "^SOS", or "^" 2 letters), 0 when none starts there.
size_t prosignLetters(std::string_view text, size_t pos, size_t& skip) {
  // Two letters are tried before three: "<AR>" has '>' at rest[3], so n = 2. "<SOS>" fails at n =
  // 2 and matches at n = 3. skip counts only the opening sign, and the caller adds the closing
  // '>'.
  const std::string_view rest = text.substr(pos);
  if (rest.starts_with('<')) {
    for (size_t n : {2, 3}) {
      if (rest.size() < n + 2 || rest[n + 1] != '>') continue;
      if (std::all_of(rest.begin() + 1, rest.begin() + 1 + n, isAsciiLetter)) {
        skip = 1;
        return n;
      }
    }
  } else if (rest.starts_with('^')) {
    skip = 1;
    // "^SOS" is tested before two letters, or it would be read as the prosign "SO" followed by an
    // ordinary S.
    if (rest.size() >= 4 && toUpper(rest.substr(1, 3)) == "SOS") return 3;
    if (rest.size() >= 3 && isAsciiLetter(rest[1]) && isAsciiLetter(rest[2])) return 2;
  }
  return 0;
}

// A character as a learner can read it in a message: invisible and
// combining ones by their code point.
std::string showChar(char32_t c) {
  // Control, format, surrogate, private-use and unassigned characters, separators, non-spacing and
  // enclosing marks, and U+FFFD are shown by code point. For example, a zero-width space becomes
  // "U+200B". The 16-byte buffer holds "U+" and up to eight hex digits.
  const auto category = utf8proc_category(static_cast<utf8proc_int32_t>(c));
  const bool invisible = c == 0xFFFD || category == UTF8PROC_CATEGORY_CC ||
                         category == UTF8PROC_CATEGORY_CF || category == UTF8PROC_CATEGORY_CS ||
                         category == UTF8PROC_CATEGORY_CO || category == UTF8PROC_CATEGORY_CN ||
                         category == UTF8PROC_CATEGORY_ZS || category == UTF8PROC_CATEGORY_ZL ||
                         category == UTF8PROC_CATEGORY_ZP || category == UTF8PROC_CATEGORY_MN ||
                         category == UTF8PROC_CATEGORY_ME;
  if (!invisible) return encodeUtf8(std::u32string(1, c));
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  return code;
}

}  // namespace

std::optional<std::string_view> morseOf(char32_t c) {
  c = upperChar(c);
  // lower_bound gives the first entry not below c, so a character missing from the table lands on
  // a larger one or on the end.
  const auto* it =
      std::lower_bound(kMorseTable.begin(), kMorseTable.end(), c,
                       [](const MorseEntry& entry, char32_t key) { return entry.character < key; });
  if (it == kMorseTable.end() || it->character != c) return std::nullopt;
  return it->code;
}

bool KeyReader::next(KeyItem& item) {
  if (pos_ >= text_.size()) return false;
  // Every field is reset here, so nothing from the previous item carries over.
  item.begin = pos_;
  item.code.clear();
  item.pauseMs = 0;
  item.character = 0;

  size_t after = pos_;
  const char32_t c = decodeUtf8At(text_, after);
  if (isSpace(c)) {
    item.kind = KeyItem::Kind::kWordGap;
    pos_ = after;
    // decodeUtf8At advances probe, so pos_ ends just past the last space. For "  A": pos_ goes
    // from 1 to 2 and stops at 'A', and end is 2.
    for (size_t probe = pos_; probe < text_.size() && isSpace(decodeUtf8At(text_, probe));) {
      pos_ = probe;
    }
    item.end = pos_;
    return true;
  }

  const std::string_view rest = text_.substr(pos_);
  if (rest.size() > 2 && rest[0] == '|' && (rest[1] == 'S' || rest[1] == 's') && rest[2] >= '0' &&
      rest[2] <= '9') {
    const char* first = rest.data() + 2;
    const auto [ptr, ec] = std::from_chars(first, rest.data() + rest.size(), item.pauseMs);
    if (ec == std::errc()) {
      item.kind = KeyItem::Kind::kPause;
      // The offset is measured from the start of rest, so it includes "|S": for "|S250" pos_ moves
      // 5 bytes and pauseMs is 250.
      pos_ += static_cast<size_t>(ptr - rest.data());
      item.end = pos_;
      return true;
    }
    item.pauseMs = 0;  // too long to be meant: the bar is reported below
  }

  size_t skip = 0;
  if (const size_t letters = prosignLetters(text_, pos_, skip); letters > 0) {
    item.kind = KeyItem::Kind::kSymbol;
    item.code = prosignCode(text_.substr(pos_ + skip, letters));
    // "<AR>" moves 1 + 2 + 1 = 4 bytes, and "^AR" moves 1 + 2 = 3 bytes.
    pos_ += skip + letters + (text_[pos_] == '<' ? 1 : 0);
    item.end = pos_;
    return true;
  }

  // after is past one whole decoded character, however many bytes it took.
  pos_ = after;
  item.end = pos_;
  if (const auto code = morseOf(c)) {
    item.kind = KeyItem::Kind::kSymbol;
    item.code = *code;
  } else {
    item.kind = KeyItem::Kind::kUnkeyable;
    item.character = c;
  }
  return true;
}

bool keysAnySymbol(std::string_view text) {
  KeyReader reader(text);
  KeyItem item;
  while (reader.next(item))
    if (item.kind == KeyItem::Kind::kSymbol) return true;
  return false;
}

std::u32string unkeyableChars(std::string_view text) {
  std::u32string found;
  KeyReader reader(text);
  KeyItem item;
  while (reader.next(item)) {
    // The linear find keeps one copy of each character, in the order of its first appearance.
    if (item.kind == KeyItem::Kind::kUnkeyable &&
        found.find(item.character) == std::u32string::npos) {
      found += item.character;
    }
  }
  return found;
}

std::string unkeyableMessage(std::string_view text, TextSource source) {
  const std::u32string found = unkeyableChars(text);
  if (found.empty()) return "";
  std::string shown;
  for (char32_t c : found) {
    if (!shown.empty()) shown += ' ';
    shown += showChar(c);
  }
  const std::string_view from = source == TextSource::kSendString
                                    ? "the string of characters to send"
                                    : "the lists and files the text is made from";
  return "\nError: no Morse code for <" + shown +
         "> in the practice text, so it can't be keyed as audio. Leave these characters out of " +
         std::string(from) + ".\n";
}

}  // namespace kc
