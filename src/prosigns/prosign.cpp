#include "prosigns/prosign.h"

#include <fstream>
#include <string>

#include "core/exitCodes.h"
#include "core/refusal.h"
#include "prosigns/prosignCodes.h"
#include "prosigns/prosignTable.h"
#include "util/files.h"
#include "util/lineReader.h"
#include "util/utf8.h"

namespace kc {

namespace {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Bytes of a line kept once its first field has begun: the field is a
// prosign only when it is 5 bytes or shorter, so a longer start already
// decides that the line is skipped.
constexpr size_t kHeadBytes = 64;

// Drops the white space at the start of text, as far as whole characters
// are there to be judged; a character cut at the end of the text waits.
// The reader keeps a line's first kHeadBytes bytes after its leading white
// space: only the first field decides a line, so a line of any length costs
// no more memory than a short one.
void dropLeadingSpace(std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t need = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (i + need > text.size()) break;
    size_t next = i;
    if (!isSpace(decodeUtf8At(text, next))) break;
    i = next;
  }
  text.erase(0, i);
}

}  // namespace

bool hasProsignShape(std::string_view f) {
  if (f.size() >= 4 && f[0] == '<' && isAsciiLetter(f[1]) && isAsciiLetter(f[2]) && f[3] == '>')
    return true;
  if (f.size() >= 3 && f[0] == '^' && isAsciiLetter(f[1]) && isAsciiLetter(f[2])) return true;
  // Longer prosigns are recognised only as themselves, in upper case.
  for (const ProsignRow& row : kProsigns)
    if (row.letters.size() > 2 && f.starts_with(row.angle)) return true;
  return false;
}

bool containsProsignShape(std::string_view field) {
  for (size_t i = 0; i < field.size(); ++i)
    if (hasProsignShape(field.substr(i))) return true;
  for (const ProsignRow& row : kProsigns)
    if (row.letters.size() > 2 && field.find(toLower(row.angle)) != std::string_view::npos)
      return true;
  return false;
}

bool ckProsign(std::string_view text) {
  if (text.size() < 3 || text.size() > 5) return false;
  return prosignByForm(toUpper(text)) != nullptr;
}

std::vector<std::string> readProsigns(std::istream& file) {
  std::vector<std::string> prosigns;
  constexpr LineShape kHead{.keepBytes = kHeadBytes, .makeRoom = dropLeadingSpace};
  std::string head;
  while (readLineShaped(file, head, kHead) != LineRead::kEnd) {
    const std::string trimmed = trimSpace(head);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    const std::string field = splitFields(trimmed)[0];
    if (field.size() < 3 || field.size() > 5) continue;
    if (!hasProsignShape(field)) continue;
    std::string upper = toUpper(field);
    if (!ckProsign(upper)) break;
    prosigns.push_back(std::move(upper));
  }
  return prosigns;
}

std::vector<std::string> readProsignFile(const std::string& name) {
  std::ifstream file;
  std::string error;
  if (!openInput(name, file, error))
    refuse(kExitFailure, "\n" + error + " File name <" + name + ">.\n");
  return readProsigns(file);
}

ProsignCodes assignProsignCodes(const std::vector<std::string>& prosigns) {
  ProsignCodes codes;
  // A prosign listed twice gets a second code; the text keeps the last.
  char32_t nextCode = kFirstFileProsignCode;
  for (const std::string& prosign : prosigns) {
    codes.codeOf[prosign] = nextCode;
    codes.textOf[nextCode] = prosign;
    ++nextCode;
  }
  return codes;
}

}  // namespace kc
