#include "output/output.h"
#include "core/refusal.h"

#include <cerrno>
#include <cstring>
#include <ostream>
#include <vector>

#include "core/exitCodes.h"
#include "output/tutor.h"
#include "prosigns/prosignCodes.h"
#include "util/files.h"
#include "util/utf8.h"

namespace kc {

namespace {

constexpr int kLineBreakAfter = 71;

std::string collapseSpaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    out.push_back(text[i]);
    if (text[i] == ' ' && i + 1 < text.size() && text[i + 1] == ' ') ++i;
  }
  return out;
}

// Number of bytes of a pause command ("|S" and digits) at text[i], or 0.
size_t pauseLength(std::string_view text, size_t i) {
  if (text.compare(i, 2, "|S") != 0) return 0;
  size_t j = i + 2;
  while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
  return j > i + 2 ? j - i : 0;
}

}  // namespace

std::string layoutText(const Settings& s, std::string_view text) {
  // The display format is read in any case, as its check accepts it.
  const std::string format = toUpper(s.displayFormat);
  const bool doubleSpacing = format == "LF" || format == "LF_TAB" || format == "TAB_LF";
  const bool tabSpacing = format == "TAB" || format == "LF_TAB" || format == "TAB_LF";
  const std::string collapsed = collapseSpaces(text);
  std::string laid;
  laid.reserve(collapsed.size() + collapsed.size() / 32);
  int count = 0;
  for (size_t i = 0; i < collapsed.size();) {
    // Characters are counted as code points; continuation bytes ride along.
    size_t end = i + 1;
    while (end < collapsed.size() && (static_cast<unsigned char>(collapsed[end]) & 0xC0) == 0x80)
      ++end;
    const char c = collapsed[i];
    if (count < kLineBreakAfter) {
      laid.append(collapsed, i, end - i);
      count = c == '\n' ? 0 : count + 1;
    } else if (c == ' ' || c == '\n') {
      laid.push_back('\n');
      if (doubleSpacing) laid.push_back('\n');
      count = 0;
    } else {
      laid.append(collapsed, i, end - i);
      ++count;
    }
    i = end;
  }
  if (doubleSpacing) {
    std::string doubled;
    doubled.reserve(laid.size() + laid.size() / 16);
    for (char c : laid) {
      doubled.push_back(c);
      if (c == '\n') doubled.push_back('\n');
    }
    laid.swap(doubled);
  }
  if (tabSpacing) {
    while (!laid.empty() && laid.back() == ' ') laid.pop_back();
    for (char& c : laid)
      if (c == ' ') c = '\t';
  }
  return laid;
}

std::string renderText(std::string_view text, bool zeroOnly) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  size_t i = 0;
  while (i < text.size()) {
    // The pause digits are an instruction to the tutor, never a slashed zero.
    if (const size_t n = pauseLength(text, i); n > 0) {
      out.append(text, i, n);
      i += n;
      continue;
    }
    size_t j = i;
    while (j < text.size() && text[j] != '|') ++j;
    if (j == i) {
      out.push_back(text[i++]);
      continue;
    }
    const std::string_view chunk = text.substr(i, j - i);
    if (zeroOnly) {
      for (char c : chunk) {
        if (c == '0') {
          out += "Ø";
        } else {
          out.push_back(c);
        }
      }
    } else {
      out += codeToProsign(chunk);
    }
    i = j;
  }
  return out;
}

int printStrBuf(const Settings& s, Console& console, std::ostream* file, std::string_view text) {
  std::string laid = layoutText(s, text);
  const TutorProfile* tutor = s.tutor.empty() ? nullptr : findTutor(s.tutor);
  // Sending practice has its prosigns written out already, and its
  // punctuation ("(", "[") is the character itself, never a prosign code;
  // a tutor gets its zero as the other modes write it.
  if (s.send.empty()) {
    laid = renderText(laid, false);
  } else if (tutor != nullptr) {
    laid = renderText(laid, true);
  }
  if (tutor != nullptr) {
    if (const std::vector<std::string> chars = unkeyable(*tutor, laid); !chars.empty())
      refuse(kExitFormat, unkeyableMessage(*tutor, chars));
    laid = toTutorText(*tutor, laid);
  }
  if (file != nullptr) {
    if (laid.empty()) {
      console.msg() << kNothingToShow;
      console.msg().flush();
      return kExitOk;
    }
    errno = 0;
    file->write(laid.data(), static_cast<std::streamsize>(laid.size()));
    file->flush();
    if (!file->good()) {
      const std::string error = systemError();
      console.msg() << error << "\n" << fileErrorHint("Can't write", s.outFile, error);
      console.msg().flush();
      return kExitWrite;
    }
    return kExitOk;
  }
  if (!s.send.empty() && tutor == nullptr) laid = renderText(laid, true);
  // A message that failed earlier leaves the stream failed; the text gets a
  // try of its own, so that errno is about the text.
  console.out.clear();
  errno = 0;
  console.out << laid;
  // A second line feed would be an empty line, which ebook2cw keys as <BT>.
  if (tutor == nullptr || laid.empty() || laid.back() != '\n') console.out << "\n";
  return flushStandardOutput(console);
}

}  // namespace kc
