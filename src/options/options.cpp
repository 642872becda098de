#include "options/options.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <ostream>

#include <utf8proc.h>

#include "output/tutor.h"
#include "util/utf8.h"

namespace kc {

namespace {

OptionRow text(std::string_view name, std::string_view def, std::string help,
               std::string Settings::*field) {
  return {name, OptionKind::kText, def, std::move(help), field, nullptr, nullptr};
}
OptionRow integer(std::string_view name, std::string_view def, std::string help,
                  int64_t Settings::*field) {
  return {name, OptionKind::kInt, def, std::move(help), nullptr, field, nullptr};
}
OptionRow flag(std::string_view name, std::string help, bool Settings::*field) {
  return {name, OptionKind::kBool, "false", std::move(help), nullptr, nullptr, field};
}

std::vector<OptionRow> buildTable() {
  using S = Settings;
  return {
      text("inLen", "1:5", "# characters in a word. inLen=min:max", &S::inLen),
      text("cgLen", "5:5", "# characters in a code group. cgLen=min:max.", &S::cgLen),
      text("repeat", "1", "Number of times to repeat word sequentially.", &S::repeat),
      integer("num", "100",
              "Number of words (or code groups) to output. Min 1, max " + std::to_string(kMaxNum) +
                  ".\n",
              &S::num),
      text("sufLen", "0:0", "The number of suffix characters to append. sufLen=min:max",
           &S::sufLen),
      text("preLen", "0:0", "The number of prefix characters to prefix. preLen=min:max",
           &S::preLen),
      flag("random",
           "If preLen|sufLen is set, determines if it is used on a\nword-by-word basis. "
           "(default false)",
           &S::random),
      text("sufList", "0-9/,.?=", "Characters for a suffix.", &S::sufList),
      text("preList", "0-9/,.?=", "Characters for a prefix.", &S::preList),
      text("inList", "A-Za-z", "Characters to define an input word.", &S::inList),
      text("inFile", "", "Input file, for words (including extension).", &S::inFile),
      text("textFile", "", "Input text file, for any strings in file (including extension).",
           &S::textFile),
      text("outFile", "", "Output file for generated material.", &S::outFile),
      text("optFile", "", "Specify an option file to read or create.", &S::optFile),
      text("prosignFile", "", "ProSign file name. One ProSign per line. i.e. <BT>",
           &S::prosignFile),
      text("delimiter", "",
           "Output an inter-word delimiter string. A \"|\" separates delimiters e.g. "
           "<SK>|abc|123.\nA blank field e.g. aa| |bb, is valid to get a space. ",
           &S::delimiter),
      flag("unique",
           "Each output word is sent only once (num option quantity may be reduced).\n "
           "(default false)",
           &S::unique),
      text("delimiterNum", "0:0",
           "(If delimiter is used.) The number of delimiter\nstrings to add together. "
           "delimiterNum=min:max",
           &S::delimiterNum),
      text("lesson", "0",
           "Lesson number or range (i.e. 3:5) for options inList and cgList. Default 0 means "
           "ALL",
           &S::lesson),
      integer("mixedMode", "0",
              "mixedMode X, If X > 1 and  X < " + std::to_string(kMaxMixedMode) +
                  " , a code group will print every X words.",
              &S::mixedMode),
      flag("codeGroups", "Random code groups from cglist characters (default false).",
           &S::codeGroups),
      flag("ordered",
           "Ordered (Non-Randomized) output words read from input (num=0 limits output to "
           "qualified matching words) (default false).",
           &S::ordered),
      flag("MMR",
           "Mixed-Mode-Random, randomize code group occurance in mixed mode. (default false)",
           &S::MMR),
      text("cgList", "A-Z0-9/.,?=", "Set of characters to make code groups.", &S::cgList),
      integer("headCopy", "0",
              "1: increment length by 1 for each word/group. i.e. me the most house\n2: each "
              "word spelled letter by letter, i.e. c co cod code.",
              &S::headCopy),
      text("help", "", "[FILES|OPTIONSeS more help of given topics.", &S::help),
      text("permute", "",
           "Selected permutations of current \"lesson\" characters "
           "[p,t,b([pairs,triples,both)].",
           &S::permute),
      flag("callSigns", "Call signs with current lesson's characters.", &S::callSigns),
      text("displayFormat", "", "LF, TAB, TAB_LF, LF_TAB. Options to give more output whitespace.",
           &S::displayFormat),
      text("must", "",
           "A string of characters. Each output codeGroup/string/word, MUST get one character "
           "from this string.",
           &S::must),
      text("send", "", "A string of group numbers (0-9) to make sending practice groups.",
           &S::send),
      flag("favorLast", "Favor last characters learned in code Groups.", &S::favorLast),
      flag("review", "Concentrated random groups building on previous char.", &S::review),
      flag("cc", "Emphasize confused character pairs in code groups.", &S::cc),
      flag("lessonList", "Use lesson chars or cgList for ever increasing group length.",
           &S::lessonList),
      text("audio", "",
           "Also write the practice text as Morse audio to this file. The ending picks the "
           "format: .wav, .flac, .ogg, .opus or .mp3.",
           &S::audio),
      integer("wpm", "20",
              "Character speed of the audio in words per minute (PARIS). Min " +
                  std::to_string(kMinWpm) + ", max " + std::to_string(kMaxWpm) + ".",
              &S::wpm),
      integer("farnsworth", "0",
              "Effective (Farnsworth) speed of the audio in words per minute: the gaps between "
              "characters and words are stretched to it. At most wpm; 0 keys at wpm.",
              &S::farnsworth),
      integer("tone", "600",
              "Tone of the audio in Hz. Min " + std::to_string(kMinTone) + ", max " +
                  std::to_string(kMaxTone) + ".",
              &S::tone),
      text("seed", "",
           "Seed of every random choice: the same seed, options and files give the same "
           "text and audio. Without it a seed is drawn; it is shown as \"seed N\" on "
           "standard error.",
           &S::seed),
      integer("minutes", "0",
              "Cut the text where its audio at wpm/farnsworth reaches this many minutes, at "
              "the end of a word or group, with or without audio. num still sets how much "
              "text is made, so raise num for long sessions. 0 = no cut; max " +
                  std::to_string(kMaxMinutes) + ".",
              &S::minutes),
      flag("play",
           "Also play the practice text through the sound card at wpm/farnsworth/tone; on a "
           "terminal each item shows as it finishes sounding.",
           &S::play),
      text("device", "",
           "Sound output for play and train; list shows the outputs found. Default: the "
           "system's default output.",
           &S::device),
      text("tutor", "",
           "Write the text the way a tutor keys it exactly: " + tutorNames() +
               ".\nebook2cw, lcwo: zero as 0, no <BT> from empty lines or line ends; cw: "
               "prosigns as [BT];\nmorse: = + & - for BT AR AS DU; plain: zero as 0, no pause "
               "commands.",
           &S::tutor),
      text("score", "",
           "File of a typed copy to score against the practice text named by key; prints the "
           "errors, the accuracy and whether to move on, and records the session.",
           &S::score),
      text("key", "", "The practice text (outFile, or the screen saved) that score compares with.",
           &S::key),
      flag("noLog", "Do not record this run in the progress file.", &S::noLog),
      text("progressFile", "",
           "The progress file (default $XDG_DATA_HOME/keyclacker/progress.db, or "
           "~/.local/share/keyclacker/progress.db).",
           &S::progressFile),
      flag("progress",
           "Show the scored sessions and each character's trend; with lesson, only that lesson.",
           &S::progress),
      flag("favorWeak",
           "Give the characters the progress file shows as weakest more room in code groups.",
           &S::favorWeak),
  };
}

bool parseBool(std::string_view text, bool& value) {
  static constexpr std::string_view kTrue[] = {"1", "t", "T", "TRUE", "true", "True"};
  static constexpr std::string_view kFalse[] = {"0", "f", "F", "FALSE", "false", "False"};
  value = false;
  if (std::find(std::begin(kTrue), std::end(kTrue), text) != std::end(kTrue)) {
    value = true;
    return true;
  }
  return std::find(std::begin(kFalse), std::end(kFalse), text) != std::end(kFalse);
}

void appendHex(std::string& out, char kind, uint32_t value, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('\\');
  out.push_back(kind);
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    out.push_back(kHex[(value >> shift) & 15]);
}

// Letters, marks, numbers, punctuation and symbols print; separators,
// controls and unassigned code points do not.
bool isPrintable(char32_t c) {
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_CC:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_CS:
    case UTF8PROC_CATEGORY_CO:
    case UTF8PROC_CATEGORY_CN:
    case UTF8PROC_CATEGORY_ZS:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
      return false;
    default:
      return true;
  }
}

// Edit distance where swapping two neighbours counts as one edit, the
// commonest slip when typing a name.
size_t typingDistance(std::string_view a, std::string_view b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

// The option names closest to a name that is not one: letter case
// ignored, a few slips allowed (more for longer names), or the start of a
// name. Empty when nothing is close.
std::string closestNames(std::string_view name, std::string_view mark) {
  // Far longer than any option name, nothing is within a few slips, and
  // the distance table of an option-file line of any length is never made.
  if (name.size() > 64) return {};
  const std::string typed = lowerAscii(name);
  const size_t allowed = std::max<size_t>(1, typed.size() / 4);
  size_t best = allowed + 1;
  std::vector<std::string_view> names;
  for (const OptionRow* row : optionsByName()) {
    const std::string candidate = lowerAscii(row->name);
    size_t distance = typingDistance(typed, candidate);
    if (distance > allowed && typed.size() >= 3 && candidate.starts_with(typed)) distance = allowed;
    if (distance > allowed || distance > best) continue;
    if (distance < best) names.clear();
    best = distance;
    names.push_back(row->name);
  }
  if (names.empty()) return {};
  std::string hint = "did you mean ";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) hint += i + 1 == names.size() ? " or " : ", ";
    hint += mark;
    hint += names[i];
  }
  return hint + "?";
}

namespace {

// Prints the parser's complaint, the usage text, and ends with exit 2.
// The option list is longer than a screen, so the complaint (and the hint,
// when there is one) comes again after it.
[[noreturn]] void refuse(Run& run, const std::string& message, const std::string& hint = "") {
  const std::string complaint = message + "\n" + (hint.empty() ? "" : hint + "\n");
  run.console.err << complaint;
  printUsage(run, "\n" + complaint);
  run.console.out.flush();
  run.console.err.flush();
  throw ExitRequest{kExitUsage};
}

}  // namespace

const std::vector<OptionRow>& optionTable() {
  static const std::vector<OptionRow> table = buildTable();
  return table;
}

std::vector<const OptionRow*> optionsByName() {
  std::vector<const OptionRow*> rows;
  for (const auto& row : optionTable()) rows.push_back(&row);
  std::sort(rows.begin(), rows.end(),
            [](const OptionRow* a, const OptionRow* b) { return a->name < b->name; });
  return rows;
}

const OptionRow* findOption(std::string_view name) {
  for (const auto& row : optionTable())
    if (row.name == name) return &row;
  return nullptr;
}

void setDefaults(Settings& settings) {
  for (const auto& row : optionTable()) setOption(settings, row, row.defaultValue);
}

bool parseIntLiteral(std::string_view text, int64_t& value, bool& outOfRange) {
  outOfRange = false;
  value = 0;
  std::string_view s = text;
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (s.size() >= 2 && s[0] == '0') {
    const char p = s[1];
    if (p == 'x' || p == 'X') {
      base = 16;
      s.remove_prefix(2);
    } else if (p == 'o' || p == 'O') {
      base = 8;
      s.remove_prefix(2);
    } else if (p == 'b' || p == 'B') {
      base = 2;
      s.remove_prefix(2);
    } else {
      base = 8;
      s.remove_prefix(1);
    }
  }
  if (s.empty()) return false;
  // Accumulate as unsigned so that the most negative value fits.
  uint64_t magnitude = 0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
  if (ptr != s.data() + s.size()) return false;
  if (s[0] == '+' || s[0] == '-') return false;
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  if (ec == std::errc::result_out_of_range || magnitude > limit) {
    outOfRange = true;
    value = negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return false;
  }
  if (ec != std::errc()) return false;
  value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

bool setOption(Settings& settings, const OptionRow& row, std::string_view text) {
  switch (row.kind) {
    case OptionKind::kText:
      settings.*row.text = std::string(text);
      return true;
    case OptionKind::kInt: {
      int64_t value = 0;
      bool outOfRange = false;
      const bool ok = parseIntLiteral(text, value, outOfRange);
      settings.*row.integer = value;
      return ok;
    }
    case OptionKind::kBool: {
      bool value = false;
      const bool ok = parseBool(text, value);
      settings.*row.flag = value;
      return ok;
    }
  }
  return false;
}

std::string optionValueText(const Settings& settings, const OptionRow& row) {
  switch (row.kind) {
    case OptionKind::kText:
      return settings.*row.text;
    case OptionKind::kInt:
      return std::to_string(settings.*row.integer);
    case OptionKind::kBool:
      return settings.*row.flag ? "true" : "false";
  }
  return {};
}

std::string quoteText(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\a':
        out += "\\a";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\v':
        out += "\\v";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          appendHex(out, 'x', c, 2);
        } else if (c < 0x80) {
          out.push_back(static_cast<char>(c));
        } else {
          // Bytes that are not UTF-8 would garble the terminal: each one is
          // shown as \xNN; characters that print nothing as \uNNNN.
          const size_t start = i;
          const char32_t ch = decodeUtf8At(text, i);
          if (ch == 0xFFFD && i - start == 1) {
            appendHex(out, 'x', c, 2);
          } else if (!isPrintable(ch)) {
            appendHex(out, ch < 0x10000 ? 'u' : 'U', ch, ch < 0x10000 ? 4 : 8);
          } else {
            out.append(text, start, i - start);
          }
          --i;  // the loop steps past the last byte
        }
    }
  }
  out += "\"";
  return out;
}

std::string escapedText(std::string_view text) {
  const std::string quoted = quoteText(text);
  return quoted.substr(1, quoted.size() - 2);
}

ParseResult parseArgs(Run& run, const std::vector<std::string>& args) {
  ParseResult result;
  size_t i = 0;
  while (i < args.size()) {
    const std::string& arg = args[i];
    if (arg.size() < 2 || arg[0] != '-') break;
    size_t dashes = 1;
    if (arg[1] == '-') {
      dashes = 2;
      if (arg.size() == 2) {  // "--" ends the options
        ++i;
        break;
      }
    }
    std::string name = arg.substr(dashes);
    if (name.empty() || name[0] == '-' || name[0] == '=') refuse(run, "bad flag syntax: " + arg);
    ++i;
    bool hasValue = false;
    std::string value;
    if (const size_t eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
      hasValue = true;
    }
    const OptionRow* row = findOption(name);
    if (row == nullptr) {
      if (name == "h") {
        printUsage(run);
        run.console.out.flush();
        throw ExitRequest{kExitOk};
      }
      refuse(run, "flag provided but not defined: -" + name, closestNames(name));
    }
    if (row->kind == OptionKind::kBool) {
      if (hasValue) {
        bool b = false;
        if (!parseBool(value, b))
          refuse(run,
                 "invalid boolean value " + quoteText(value) + " for -" + name + ": parse error");
        run.settings.*row->flag = b;
      } else {
        run.settings.*row->flag = true;
      }
    } else {
      if (!hasValue) {
        if (i >= args.size()) refuse(run, "flag needs an argument: -" + name);
        value = args[i++];
      }
      if (row->kind == OptionKind::kInt) {
        int64_t n = 0;
        bool outOfRange = false;
        if (!parseIntLiteral(value, n, outOfRange))
          refuse(run, "invalid value " + quoteText(value) + " for flag -" + name + ": " +
                          (outOfRange ? "value out of range" : "parse error"));
        run.settings.*row->integer = n;
      } else {
        run.settings.*row->text = value;
      }
    }
    ++result.numSet;
  }
  result.remaining.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return result;
}

void printUsage(Run& run, std::string_view afterList) {
  std::ostream& msg = run.console.msg();
  msg << "Usage of " << run.programPath << ":\n";
  msg.flush();
  printOptionList(run.console.err);
  run.console.err << afterList;
  run.console.err.flush();
  msg << "\nIf above was NOT from -help, scroll to the top for more details.\n"
         "Usually: a misspelling, missing \"-\", missing space before \"-\", "
         "illegal space after \"-\", unmatched \".";
  msg.flush();
}

void printOptionList(std::ostream& out) {
  for (const OptionRow* row : optionsByName()) {
    out << "  -" << row->name;
    if (row->kind == OptionKind::kText) out << " string";
    if (row->kind == OptionKind::kInt) out << " int";
    out << "\n    \t";
    for (char c : row->help) {
      out << c;
      if (c == '\n') out << "    \t";
    }
    if (row->kind == OptionKind::kText && !row->defaultValue.empty())
      out << " (default \"" << row->defaultValue << "\")";
    if (row->kind == OptionKind::kInt && row->defaultValue != "0")
      out << " (default " << row->defaultValue << ")";
    out << "\n";
  }
}

}  // namespace kc
