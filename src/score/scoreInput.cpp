#include "score/scoreInput.h"

#include <fstream>

#include "core/exitCodes.h"
#include "core/refusal.h"
#include "score/symbols.h"
#include "util/files.h"

namespace kc {

std::u32string readScoreText(const std::string& path, std::string_view what) {
  const std::string name = std::string(what) + " " + path;
  std::ifstream in;
  std::string error;
  if (!openInput(path, in, error)) {
    throw Refusal{kExitScoreInput, "\nError: the " + name + " cannot be read: " + error + ".\n"};
  }
  // Read at most one byte past the limit, so that an endless stream (a
  // device, a pipe) is refused as quickly as a huge file.
  std::string text(kMaxScoreTextBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) throw Refusal{kExitScoreInput, "\nError: the " + name + " cannot be read.\n"};
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > kMaxScoreTextBytes) {
    throw Refusal{kExitScoreInput, "\nError: the " + name + " is larger than " +
                                       std::to_string(kMaxScoreTextBytes >> 20) +
                                       " MB: is it the right file?\n"};
  }
  std::u32string symbols = toSymbols(text, name);
  if (symbols.empty()) {
    throw Refusal{kExitScoreInput, "\nError: the " + name + " holds no characters to score.\n"};
  }
  return symbols;
}

}  // namespace kc
