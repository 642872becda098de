#include "prosigns/prosign.h"

#include <fstream>
#include <string>

#include "prosigns/prosignCodes.h"
#include "prosigns/prosignTable.h"
#include "util/files.h"
#include "util/utf8.h"

namespace kc {

namespace {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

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

void doProSigns(Run& run, std::istream& file) {
  const Settings& s = run.settings;
  const bool ownCodes = s.codeGroups || s.mixedMode > 1 || !s.permute.empty();
  char32_t nextCode = kFirstFileProsignCode;
  std::string line;
  while (std::getline(file, line)) {
    const std::string trimmed = trimSpace(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    const std::string field = splitFields(trimmed)[0];
    if (field.size() < 3 || field.size() > 5) continue;
    if (!hasProsignShape(field)) continue;
    const std::string upper = toUpper(field);
    if (!ckProsign(upper)) return;
    if (ownCodes) {
      run.prosignCodeOf[upper] = nextCode;
      run.prosignOfCode[nextCode] = upper;
      ++nextCode;
    } else {
      run.prosignWords.push_back(upper);
    }
  }
}

void readProsignFile(Run& run) {
  const std::string& name = run.settings.prosignFile;
  std::ifstream file;
  std::string error;
  if (!openInput(name, file, error))
    fail(run, kExitFailure, "\n" + error + " File name <" + name + ">.\n");
  doProSigns(run, file);
}

}  // namespace kc
