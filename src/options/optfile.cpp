#include "options/optfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/console.h"
#include "core/exitCodes.h"
#include "core/refusal.h"
#include "options/closestNames.h"
#include "options/optionTable.h"
#include "util/fd.h"
#include "util/files.h"
#include "util/lineReader.h"

namespace kc {

namespace {

constexpr std::string_view kBlanks = " \t";
// Editors on some systems open a UTF-8 file with this mark; it is not
// part of the first option's name.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view skipBlanks(std::string_view text) {
  const size_t start = text.find_first_not_of(kBlanks);
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

bool isEndMarker(std::string_view text) {
  if (!text.starts_with('#')) return false;
  return skipBlanks(text.substr(1)) == "END";
}

bool isComment(std::string_view text) {
  return text.empty() || text.starts_with('#') || text.starts_with("//");
}

std::string_view stripQuotes(std::string_view value) {
  constexpr std::string_view kQuotes = "'\"";
  const size_t start = value.find_first_not_of(kQuotes);
  if (start == std::string_view::npos) return {};
  return value.substr(start, value.find_last_not_of(kQuotes) - start + 1);
}

void warnHelp(Console& console, const std::string& fileName, int64_t lineNumber) {
  console.msg() << fillIn(
      "\nWarning: option <help> can't be set in the options file <%s> on line <%d>. Ignoring "
      "it and continuing.\n\n",
      {fileName, std::to_string(lineNumber)});
}

void applyOptionLine(Settings& settings, Console& console, std::string_view line,
                     int64_t lineNumber, const std::string& fileName) {
  std::string_view text = line.substr(0, line.find('#'));
  text.remove_prefix(std::min(text.find_first_not_of(" -"), text.size()));

  size_t split = text.find('=');
  if (split == std::string_view::npos) split = text.find(' ');
  if (split == std::string_view::npos) {
    // A help topic always comes from the command line, whatever form the
    // line takes.
    if (text == "help") {
      warnHelp(console, fileName, lineNumber);
      return;
    }
    // Not looked up first: a stray word, such as the file's own name that
    // the creation offer writes for a bare command line, is passed over.
    if (const OptionRow* row = findOption(text)) setOption(settings, *row, "true");
    return;
  }

  const std::string_view name = text.substr(0, split);
  const OptionRow* row = findOption(name);
  if (row == nullptr) {
    const std::string hint = closestNames(name, "");
    refuse(kExitListSyntax, fillIn("\nError: Invalid option <%s> on line <%d> of file <%s>.\n",
                                   {name, std::to_string(lineNumber), fileName}) +
                                (hint.empty() ? "" : hint + "\n"));
  }
  if (name == "help") {
    warnHelp(console, fileName, lineNumber);
    return;
  }
  // A value the option cannot take still assigns it (0 or false), as the
  // command line's conversion does; the checks after reading catch it.
  setOption(settings, *row, stripQuotes(text.substr(split + 1)));
}

bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Writes the command line into a new option file, one argument a line.
// The file is not read in this run: the user looks at it first.
[[noreturn]] void offerToCreate(const std::string& name, const std::vector<std::string>& args,
                                Console& console) {
  console.msg() << fillIn(
      "\nError: Can't find options file=<%s>.\n\nDo you want to create one with the current "
      "options? Enter \"y\" or \"n\": ",
      {name});
  if (readWord(console) != "y") endRun(kExitOk, "\nBye!\n");

  // The file could not be found a moment ago; creating it exclusively
  // makes sure no file that appeared since, or that a dangling link leads
  // to, is truncated.
  errno = 0;
  Fd fd(::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!fd) refuse(kExitFailure, fillIn("\n%s\nFile name <%s>.\n", {systemError(), name}));

  const auto writeFailed = [&] {
    const std::string error = systemError();
    fd.close();
    // Half an option file would silently lose options on the next run;
    // the file is our own, made just now.
    ::unlink(name.c_str());
    refuse(kExitFailure, fillIn("\n%s\n", {error}) + fileErrorHint("Can't write", name, error));
  };
  for (const std::string& arg : args) {
    std::string_view rest = arg;
    rest.remove_prefix(std::min(rest.find_first_not_of('-'), rest.size()));
    if (rest.starts_with("opt") || rest.starts_with("help")) continue;
    std::string line(rest);
    line += '\n';
    errno = 0;
    if (!writeAll(fd.get(), line)) writeFailed();
  }
  errno = 0;
  if (!fd.close()) writeFailed();
  // Nothing was practised, so the run ends as a refused one does.
  endRun(kExitFailure, fillIn("\nOption file=<%s> has been created.\n", {name}));
}

}  // namespace

// fileName is a copy: callers may pass settings.optFile, which a line of
// the file can change while the messages must keep naming the file read.
void readOptionFile(Settings& settings, Console& console, std::istream& file,
                    std::string fileName) {  // NOLINT(performance-unnecessary-value-param)
  // A NUL byte is never part of an option: the file is binary, or written
  // in UTF-16, and reading on would only turn it into noise.
  constexpr LineShape kWholeLine{.nulEnds = true};
  std::string line;
  bool inBlock = false;
  int64_t lineNumber = 0;
  LineRead read = LineRead::kLine;
  while ((read = readLineShaped(file, line, kWholeLine)) != LineRead::kEnd) {
    ++lineNumber;
    if (read == LineRead::kNul)
      refuse(kExitFailure,
             fillIn("\nError: options file <%s> is not a text file: line <%d> holds a NUL byte.\n",
                    {fileName, std::to_string(lineNumber)}));
    if (lineNumber == 1 && line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string_view text = skipBlanks(line);
    if (inBlock) {
      // The line that opens a block is never the one that closes it.
      if (text.starts_with('*')) inBlock = false;
      continue;
    }
    if (text.starts_with("/*")) {
      inBlock = true;
      continue;
    }
    if (isEndMarker(text)) break;
    if (isComment(text)) continue;
    applyOptionLine(settings, console, line, lineNumber, fileName);
  }
}

std::string loadOptionFile(Settings& settings, const std::vector<std::string>& args,
                           Console& console) {
  // The name as it was when reading began: a line setting optFile must not
  // change which file is read or which file the messages name.
  std::string name = settings.optFile;
  struct stat status {};
  if (::stat(name.c_str(), &status) != 0) offerToCreate(name, args, console);
  std::ifstream file;
  std::string error;
  if (!openInput(name, file, error))
    refuse(kExitFailure, fillIn("\n%s File name <%s>.\n", {error, name}));
  readOptionFile(settings, console, file, name);
  return name;
}

}  // namespace kc
