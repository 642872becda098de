// Tutor rendering: arbitrary practice text in the program's own form
// (prosign codes such as "{" for BT, "|S250" pauses, zeros) laid out and
// rendered as the formatter does, then written for every tutor profile; the
// first byte picks the layout. It traps when the refusal list is not
// exactly what the profile cannot key (an item it could key alone, or a
// character the written text holds that the tutor cannot key and the list
// leaves out), or when a text that is not refused does not read back, in
// the tutor's own syntax, as the very Morse code the program keys for it
// (for cw, a "[" that opens no closed combination reads as a character cw
// cannot key).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "audio/morseCode.h"
#include "core/settings.h"
#include "fuzzChecks.h"
#include "output/output.h"
#include "output/tutor.h"
#include "prosigns/prosignTable.h"
#include "util/utf8.h"

namespace {

struct ReadBack {
  std::vector<std::string> codes;       // the Morse code of each character keyed
  std::vector<std::string> unkeyables;  // what the tutor cannot key, distinct
};

void noteOnce(std::vector<std::string>& list, std::string item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(std::move(item));
}

// The Morse code of letters run together, as a prosign or a combination
// sends them; empty when one of them is no letter.
std::string runTogether(std::string_view letters) {
  std::string code;
  for (char c : letters) {
    if (c < 'A' || c > 'Z') return {};
    code += *kc::morseOf(static_cast<char32_t>(c));
  }
  return code;
}

// The text as the program keys it: the code of every keyable character.
std::vector<std::string> keyedCodes(std::string_view text) {
  std::vector<std::string> codes;
  kc::KeyReader reader(text);
  kc::KeyItem item;
  while (reader.next(item))
    if (item.kind == kc::KeyItem::Kind::kSymbol) codes.push_back(item.code);
  return codes;
}

// The code of a character a single-character profile writes for a
// prosign ("=" for BT, "%" for SK): that prosign's, which the tutor keys
// for it whether or not the program's own table knows the character; empty
// for any other character.
std::string prosignCodeOf(const kc::TutorProfile& tutor, char32_t c) {
  if (tutor.prosigns != kc::ProsignForm::kSingle) return {};
  for (const kc::ProsignRow& row : kc::kProsigns)
    if (kc::decodeUtf8(kc::toTutorText(tutor, row.angle)) == std::u32string(1, c))
      return runTogether(row.letters);
  return {};
}

bool keysChar(const kc::TutorProfile& tutor, char32_t c) {
  if (c == U' ' || c == U'\t' || c == U'\n' || tutor.keys.empty()) return true;
  return std::any_of(tutor.keys.begin(), tutor.keys.end(),
                     [c](const kc::CharRange& r) { return c >= r.first && c <= r.last; }) ||
         !prosignCodeOf(tutor, c).empty();
}

// A bracketed form at text[i] ("<BT>", "[AA]"): its letters, or empty.
std::string_view bracketed(std::string_view text, size_t i, char open, char close) {
  if (text[i] != open) return {};
  const size_t end = text.find(close, i + 1);
  if (end == std::string_view::npos || end - i < 3 || end - i > 4) return {};
  return text.substr(i + 1, end - i - 1);
}

// Reads the written text as the tutor does: angle prosigns of the table and
// "|S" pauses where the profile keeps them, "[..]" combinations for cw, and
// single characters, each of which it keys or not.
ReadBack readAsTutor(const kc::TutorProfile& tutor, std::string_view text) {
  ReadBack out;
  for (size_t i = 0; i < text.size();) {
    if (tutor.prosigns == kc::ProsignForm::kCombination) {
      const std::string letters(bracketed(text, i, '[', ']'));
      if (!letters.empty() && !runTogether(letters).empty()) {
        out.codes.push_back(runTogether(letters));
        i += letters.size() + 2;
        continue;
      }
    } else if (const std::string_view letters = bracketed(text, i, '<', '>'); !letters.empty()) {
      const std::string angle = "<" + std::string(letters) + ">";
      if (kc::prosignByForm(angle) != nullptr) {
        if (tutor.prosigns == kc::ProsignForm::kSingle) {
          noteOnce(out.unkeyables, angle);
        } else {
          out.codes.push_back(runTogether(letters));
        }
        i += angle.size();
        continue;
      }
    }
    if (tutor.keepsPauses && text.compare(i, 2, "|S") == 0 && i + 2 < text.size() &&
        text[i + 2] >= '0' && text[i + 2] <= '9') {
      i += 2;
      while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
      continue;
    }
    const size_t start = i;
    const char32_t c = kc::decodeUtf8At(text, i);
    if (!keysChar(tutor, c)) {
      noteOnce(out.unkeyables, std::string(text.substr(start, i - start)));
    } else if (const std::string prosign = prosignCodeOf(tutor, c); !prosign.empty()) {
      out.codes.push_back(prosign);
    } else if (const auto code = kc::morseOf(c)) {
      out.codes.emplace_back(*code);
    }
  }
  return out;
}

// An item of the refusal list as the tutor's text writes it.
std::string writtenForm(const kc::TutorProfile& tutor, const std::string& item) {
  std::string written = kc::toTutorText(tutor, item);
  if (tutor.endsWithLineFeed && !written.empty() && written.back() == '\n') written.pop_back();
  return written;
}

void checkProfile(const kc::TutorProfile& tutor, const std::string& practice) {
  const std::vector<std::string> refused = kc::unkeyable(tutor, practice);
  const std::string written = kc::toTutorText(tutor, practice);
  if (tutor.keys.empty()) {
    // Keys everything: written in the program's own syntax, read back so.
    KC_CHECK(refused.empty());
    KC_CHECK(keyedCodes(written) == keyedCodes(practice));
    return;
  }
  const ReadBack back = readAsTutor(tutor, written);
  std::vector<std::string> expected;
  // Each item refused is one the tutor cannot key, even alone.
  for (const std::string& item : refused) {
    KC_CHECK(practice.find(item) != std::string::npos);
    KC_CHECK(kc::unkeyable(tutor, item) == std::vector<std::string>{item});
    noteOnce(expected, writtenForm(tutor, item));
  }
  // And nothing the tutor cannot key goes unnamed. (The written form of a
  // refused text is never written, and can read differently: "|SØ" holds a
  // "|" the tutor cannot key, but written with zero as 0 it is a pause.)
  for (const std::string& item : back.unkeyables)
    KC_CHECK(std::find(expected.begin(), expected.end(), item) != expected.end());
  if (refused.empty()) KC_CHECK(back.codes == keyedCodes(practice));
}

// "|S" and one to nine digits at text[at], as the formatter writes a pause.
bool isPauseCommand(std::string_view text, size_t at) {
  if (text.compare(at, 2, "|S") != 0) return false;
  size_t end = at + 2;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  return end > at + 2 && end <= at + 11;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  kc::Settings s;
  static const char* const kFormats[] = {"", "LF", "TAB", "LF_TAB"};
  s.displayFormat = kFormats[data[0] & 3];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  // A "|" stands in practice text only at the head of a pause command as
  // the formatter writes it, "|S250" (the clean-up of word and text files
  // removes every other, and delimiters are parted by it): elsewhere it is
  // made a space, so that neither "|s250", which the keyer also takes for a
  // pause, nor "|SØ", which becomes one when zero is written 0, nor a pause
  // too long for the keyer to read as one, is read.
  for (size_t at = 0; at < text.size(); ++at)
    if (text[at] == '|' && !isPauseCommand(text, at)) text[at] = ' ';
  const std::string practice = kc::renderText(kc::layoutText(s, text), false);
  for (const kc::TutorProfile& tutor : kc::tutorProfiles()) checkProfile(tutor, practice);
  return 0;
}
