#include "output/tutor.h"

#include <algorithm>
#include <array>
#include <optional>

#include "prosigns/prosignTable.h"
#include "util/utf8.h"

namespace kc {

namespace {

// What ebook2cw 0.8.4 keys with -u (its own table, "ebook2cw -S UTF"):
// ASCII punctuation, letters of both cases, and the Latin, Greek, Cyrillic,
// Hebrew and Arabic letters it knows. "<" and ">" only bracket a prosign
// and "|" starts a command, so none of them is a character of its own.
constexpr CharRange kEbook2cwKeys[] = {
    {0x21, 0x22},   {0x24, 0x24},   {0x26, 0x29},   {0x2B, 0x3B},   {0x3D, 0x3D},   {0x3F, 0x5A},
    {0x5C, 0x5C},   {0x60, 0x7A},   {0xAB, 0xAB},   {0xBB, 0xBB},   {0xC0, 0xD6},   {0xD8, 0xF6},
    {0xF8, 0x185},  {0x391, 0x3A1}, {0x3A3, 0x3A9}, {0x3B1, 0x3C1}, {0x3C3, 0x3C9}, {0x400, 0x45F},
    {0x5D0, 0x5D9}, {0x5DB, 0x5DC}, {0x5DE, 0x5DF}, {0x5E1, 0x5E2}, {0x5E4, 0x5E4}, {0x5E6, 0x5EA},
    {0x621, 0x621}, {0x627, 0x628}, {0x62A, 0x63A}, {0x641, 0x646}, {0x648, 0x648}, {0x64A, 0x64A},
};

// What unixcw's cw sends as the character written. It reads bytes, so no
// UTF-8 letter survives; "!", "&", "<", ">", "^" and "~" it keys as
// procedural signals of its own, and "%", "[", "]", "{", "}" start commands,
// combinations and comments.
constexpr CharRange kCwKeys[] = {
    {0x22, 0x22}, {0x24, 0x24}, {0x27, 0x29}, {0x2B, 0x3B},
    {0x3D, 0x3D}, {0x3F, 0x5A}, {0x5F, 0x5F}, {0x61, 0x7A},
};

// The accented letters of international Morse as cw combinations (its
// manual's own way of sending them): each is sent with exactly its code,
// Ä .-.- as A and A run together.
constexpr Spelling kCwSpellings[] = {
    {U'Ä', "[AA]"}, {U'Ö', "[OE]"}, {U'Ü', "[UT]"}, {U'Ç', "[CE]"},
    {U'É', "[UI]"}, {U'È', "[AU]"}, {U'À', "[AK]"}, {U'Ñ', "[GM]"},
};

// What Debian's morse keys with -B (its uncommon punctuation switch, without
// which it drops even "=", "+", "(" and ")"): letters, digits and
// " ' ( ) + , - . / : ; = ? @ _ $ !.
constexpr CharRange kMorseKeys[] = {
    {0x21, 0x22}, {0x24, 0x24}, {0x27, 0x29}, {0x2B, 0x3B},
    {0x3D, 0x3D}, {0x3F, 0x5A}, {0x5F, 0x5F}, {0x61, 0x7A},
};

// Prosigns with a character of their own in Debian's morse, which keys each
// with exactly the prosign's code: "*" and "%" with -B, "&" and "~" with -S
// (without -S it drops "&"; "&" is not AS there). SK and VA share one code.
// HH, VE and SOS have no such character.
struct SingleForm {
  std::string_view letters;
  std::string_view form;
};
constexpr SingleForm kSingleForms[] = {
    {"BT", "="},  // -...-
    {"AR", "+"},  // .-.-.
    {"AS", "*"},  // .-...
    {"DU", "-"},  // -....-
    {"SK", "%"},  // ...-.-
    {"VA", "%"},  // ...-.-
    {"KA", "&"},  // -.-.-
    {"SN", "~"},  // ...-.
};

constexpr TutorProfile kProfiles[] = {
    {.name = "ebook2cw",
     .zero = "0",
     .prosigns = ProsignForm::kAngle,
     .keepsPauses = true,
     .trimsLineEnds = true,
     .blockBreak = "|S1000",
     .endsWithLineFeed = true,
     .keys = kEbook2cwKeys,
     .spelled = {},
     .help = "ebook2cw: zero as 0, <BT>, |S250 pauses, no empty line or line-end space "
             "(each would be keyed as <BT>), a line feed at the end"},
    {.name = "lcwo",
     .zero = "0",
     .prosigns = ProsignForm::kAngle,
     .keepsPauses = true,
     .trimsLineEnds = true,
     .blockBreak = "|S1000",
     .endsWithLineFeed = true,
     .keys = kEbook2cwKeys,
     .spelled = {},
     .help = "LCWO's text to CW: the same conventions as ebook2cw"},
    {.name = "cw",
     .zero = "0",
     .prosigns = ProsignForm::kCombination,
     .keepsPauses = false,
     .trimsLineEnds = false,
     .blockBreak = "",
     .endsWithLineFeed = false,
     .keys = kCwKeys,
     .spelled = kCwSpellings,
     .help = "unixcw's cw, cwcp: zero as 0, prosigns as [BT], pauses as word gaps"},
    {.name = "morse",
     .zero = "0",
     .prosigns = ProsignForm::kSingle,
     .keepsPauses = false,
     .trimsLineEnds = false,
     .blockBreak = "",
     .endsWithLineFeed = false,
     .keys = kMorseKeys,
     .spelled = {},
     .help = "morse -B -S: prosigns as = + * - % & ~ (BT AR AS DU SK/VA KA SN); zero as 0"},
    {.name = "plain",
     .zero = "0",
     .prosigns = ProsignForm::kAngle,
     .keepsPauses = false,
     .trimsLineEnds = false,
     .blockBreak = "",
     .endsWithLineFeed = false,
     .keys = {},
     .spelled = {},
     .help = "zero as 0, prosigns as <BT>, no pause commands: for reading or other programs"},
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The prosign written at text[i] in angle or caret form, either case, with
// its length in bytes.
std::optional<std::pair<const ProsignRow*, size_t>> prosignAt(std::string_view text, size_t i) {
  if (text[i] != '<' && text[i] != '^') return std::nullopt;
  for (const size_t length : {size_t{5}, size_t{4}, size_t{3}}) {
    if (i + length > text.size()) continue;
    if (const ProsignRow* row = prosignByForm(toUpper(text.substr(i, length))))
      return std::pair{row, length};
  }
  return std::nullopt;
}

// Length of a pause command ("|S" and digits) at text[i], or 0.
size_t pauseAt(std::string_view text, size_t i) {
  if (text.compare(i, 2, "|S") != 0) return 0;
  size_t j = i + 2;
  while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
  return j > i + 2 ? j - i : 0;
}

std::optional<std::string_view> singleForm(std::string_view letters) {
  for (const SingleForm& f : kSingleForms)
    if (f.letters == letters) return f.form;
  return std::nullopt;
}

std::string prosignText(const TutorProfile& tutor, const ProsignRow& prosign) {
  switch (tutor.prosigns) {
    case ProsignForm::kAngle:
      return std::string(prosign.angle);
    case ProsignForm::kCombination:
      return "[" + std::string(prosign.letters) + "]";
    case ProsignForm::kSingle:
      if (const auto form = singleForm(prosign.letters)) return std::string(*form);
      return std::string(prosign.angle);
  }
  return {};
}

const Spelling* spelling(const TutorProfile& tutor, char32_t c) {
  for (const Spelling& s : tutor.spelled)
    if (s.letter == c) return &s;
  return nullptr;
}

bool keys(const TutorProfile& tutor, char32_t c) {
  if (c == ' ' || c == '\t' || c == '\n') return true;
  if (tutor.keys.empty() || spelling(tutor, c) != nullptr) return true;
  return std::any_of(tutor.keys.begin(), tutor.keys.end(),
                     [c](const CharRange& r) { return c >= r.first && c <= r.last; });
}

// One line of practice in the profile's form. A pause always stands as a
// word of its own: ebook2cw reads "|S250CD" as a pause and drops the rest
// of the word, and "AB|S250" is no command to it.
std::string convertLine(const TutorProfile& tutor, std::string_view line) {
  std::string out;
  out.reserve(line.size());
  size_t i = 0;
  while (i < line.size()) {
    if (const auto prosign = prosignAt(line, i)) {
      out += prosignText(tutor, *prosign->first);
      i += prosign->second;
    } else if (const size_t n = pauseAt(line, i); n > 0) {
      const bool gapBefore = out.empty() || isBlank(out.back());
      i += n;
      const bool gapAfter = i == line.size() || isBlank(line[i]);
      if (tutor.keepsPauses) {
        if (!gapBefore) out.push_back(' ');
        out.append(line.substr(i - n, n));
        if (!gapAfter) out.push_back(' ');
      } else if (gapBefore && gapAfter) {
        // The pause and one of its blanks make one word gap.
        if (i < line.size()) {
          ++i;
        } else if (!out.empty()) {
          out.pop_back();
        }
      } else if (!gapBefore && !gapAfter) {
        out.push_back(' ');
      }
    } else if (line.compare(i, kSlashedZero.size(), kSlashedZero) == 0) {
      out += tutor.zero;
      i += kSlashedZero.size();
    } else if (line[i] == '0') {
      out += tutor.zero;
      ++i;
    } else if (line[i] == '\t' && tutor.trimsLineEnds) {
      out.push_back(' ');
      ++i;
    } else if (static_cast<unsigned char>(line[i]) >= 0x80 && !tutor.spelled.empty()) {
      const size_t start = i;
      const Spelling* spelled = spelling(tutor, decodeUtf8At(line, i));
      if (spelled != nullptr) {
        out += spelled->written;
      } else {
        out.append(line.substr(start, i - start));
      }
    } else {
      out.push_back(line[i++]);
    }
  }
  if (tutor.trimsLineEnds)
    while (!out.empty() && isBlank(out.back())) out.pop_back();
  return out;
}

bool isEmptyLine(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return isBlank(c); });
}

}  // namespace

std::span<const TutorProfile> tutorProfiles() { return kProfiles; }

const TutorProfile* findTutor(std::string_view name) {
  for (const TutorProfile& p : kProfiles)
    if (p.name == name) return &p;
  return nullptr;
}

std::string tutorNames() {
  std::string names;
  for (const TutorProfile& p : kProfiles) {
    if (!names.empty()) names += ", ";
    names += p.name;
  }
  return names;
}

std::string toTutorText(const TutorProfile& tutor, std::string_view practice) {
  const bool finalLineFeed = !practice.empty() && practice.back() == '\n';
  if (finalLineFeed) practice.remove_suffix(1);
  std::vector<std::string> lines;
  for (const std::string& line : splitAt(practice, '\n')) lines.push_back(convertLine(tutor, line));
  if (!tutor.blockBreak.empty()) {
    // An empty line, or one of blanks, is a paragraph to ebook2cw and keyed
    // as <BT>: blocks are kept apart by a pause instead, and empty lines at
    // either end, which would only add <BT>s, are dropped.
    std::vector<std::string> kept;
    bool pendingBreak = false;
    for (std::string& line : lines) {
      if (isEmptyLine(line)) {
        pendingBreak = !kept.empty();
        continue;
      }
      if (pendingBreak) kept.emplace_back(tutor.blockBreak);
      pendingBreak = false;
      kept.push_back(std::move(line));
    }
    lines.swap(kept);
  }
  std::string out;
  out.reserve(practice.size() + 16);
  for (size_t k = 0; k < lines.size(); ++k) {
    if (k > 0) out.push_back('\n');
    out += lines[k];
  }
  // ebook2cw drops a last word that no line feed follows.
  if (finalLineFeed || (tutor.endsWithLineFeed && !out.empty())) out.push_back('\n');
  return out;
}

std::vector<std::string> unkeyable(const TutorProfile& tutor, std::string_view practice) {
  std::vector<std::string> found;
  const auto note = [&found](std::string written) {
    if (std::find(found.begin(), found.end(), written) == found.end())
      found.push_back(std::move(written));
  };
  size_t i = 0;
  while (i < practice.size()) {
    if (const auto prosign = prosignAt(practice, i)) {
      if (tutor.prosigns == ProsignForm::kSingle && !singleForm(prosign->first->letters))
        note(std::string(practice.substr(i, prosign->second)));
      i += prosign->second;
    } else if (const size_t n = pauseAt(practice, i); n > 0) {
      i += n;
    } else if (practice.compare(i, kSlashedZero.size(), kSlashedZero) == 0) {
      i += kSlashedZero.size();
    } else {
      const size_t start = i;
      const char32_t c = decodeUtf8At(practice, i);
      if (!keys(tutor, c)) note(std::string(practice.substr(start, i - start)));
    }
  }
  return found;
}

std::string unkeyableMessage(const TutorProfile& tutor, const std::vector<std::string>& chars) {
  std::string list;
  for (const std::string& c : chars) list += " " + c;
  return "\nError: the tutor <" + std::string(tutor.name) +
         "> cannot key these characters of the practice:" + list +
         "\nLeave them out of the lists, or choose another tutor: " + tutorNames() + ".\n";
}

}  // namespace kc
