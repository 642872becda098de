/*
 * Parses command-line arguments into Settings by looking each flag name up in the option table,
 * and prints the usage text and option list from that same table. parseArgs writes through the
 * row's member pointer as each option is read, so options read before a refusal stay set in
 * settings.
 */
#include "options/options.h"

#include <ostream>

#include "core/console.h"
#include "options/closestNames.h"
#include "options/intLiteral.h"
#include "util/quote.h"

namespace kc {

namespace {

// The complaint as the user sees it: the parser's message, and the hint
// on a line of its own when there is one.
ParseResult refused(ParseResult result, const std::string& message, const std::string& hint = "") {
  // Example: the message "flag needs an argument: -x" with no hint gives that text and one line
  // feed; a hint adds a line of its own with its own line feed.
  result.complaint = message + "\n" + (hint.empty() ? "" : hint + "\n");
  return result;
}

}  // namespace

ParseResult parseArgs(Settings& settings, const std::vector<std::string>& args) {
  ParseResult result;
  size_t i = 0;
  while (i < args.size()) {
    const std::string& arg = args[i];
    // A plain word, or "-" alone, becomes the first remaining argument and is left in place.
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
    // Catches "---x" and "-=x"; "-" alone and "--" alone never get this far.
    if (name.empty() || name[0] == '-' || name[0] == '=')
      return refused(result, "bad flag syntax: " + arg);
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
      // "-h" means help only when the table has no option named h.
      if (name == "h") {
        result.usageAsked = true;
        return result;
      }
      return refused(result, "flag provided but not defined: -" + name, closestNames(name));
    }
    if (row->kind == OptionKind::kBool) {
      if (hasValue) {
        bool b = false;
        if (!parseBool(value, b))
          return refused(result, "invalid boolean value " + quoteText(value) + " for -" + name +
                                     ": parse error");
        settings.*row->flag = b;
      } else {
        settings.*row->flag = true;
      }
    } else {
      if (!hasValue) {
        if (i >= args.size()) return refused(result, "flag needs an argument: -" + name);
        // Example: for a text option x, "-x" "5" takes "5" and moves i past it, while "-x=5" takes
        // nothing more.
        value = args[i++];
      }
      if (row->kind == OptionKind::kInt) {
        int64_t n = 0;
        bool outOfRange = false;
        if (!parseIntLiteral(value, n, outOfRange))
          return refused(result, "invalid value " + quoteText(value) + " for flag -" + name + ": " +
                                     (outOfRange ? "value out of range" : "parse error"));
        settings.*row->integer = n;
      } else {
        settings.*row->text = value;
      }
    }
    // Every option read is counted, so a repeated option counts each time even though only its
    // last value stays.
    ++result.numSet;
  }
  result.remaining.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return result;
}

void printUsage(Console& console, std::string_view programPath, std::string_view afterList) {
  std::ostream& msg = console.msg();
  msg << "Usage of " << programPath << ":\n";
  // Each stream is flushed before the other one writes, so that on a shared terminal the lines
  // appear in this order.
  msg.flush();
  printOptionList(console.err);
  console.err << afterList;
  console.err.flush();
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
    // A true/false option never shows a default; a text option shows one only when it is
    // non-empty, and an integer option only when it is not "0".
    if (row->kind == OptionKind::kText && !row->defaultValue.empty())
      out << " (default \"" << row->defaultValue << "\")";
    if (row->kind == OptionKind::kInt && row->defaultValue != "0")
      out << " (default " << row->defaultValue << ")";
    out << "\n";
  }
}

}  // namespace kc
