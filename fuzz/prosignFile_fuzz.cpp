// The prosign file reader keeps only the start of each line; what it
// accepts must equal what a reading of whole lines accepts.
#include <sstream>
#include <string>
#include <vector>

#include "prosigns/prosign.h"
#include "util/utf8.h"

namespace {

// The rules applied to whole lines, the plain way.
std::vector<std::string> acceptedByWholeLines(const std::string& text) {
  std::vector<std::string> accepted;
  std::istringstream file(text);
  std::string line;
  while (std::getline(file, line)) {
    const std::string trimmed = kc::trimSpace(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    const std::string field = kc::splitFields(trimmed)[0];
    if (field.size() < 3 || field.size() > 5 || !kc::hasProsignShape(field)) continue;
    const std::string upper = kc::toUpper(field);
    if (!kc::ckProsign(upper)) break;
    accepted.push_back(upper);
  }
  return accepted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream file(text);
  const std::vector<std::string> prosigns = kc::readProsigns(file);
  for (const auto& prosign : prosigns)
    if (!kc::ckProsign(prosign)) __builtin_trap();
  if (prosigns != acceptedByWholeLines(text)) __builtin_trap();
  return 0;
}
