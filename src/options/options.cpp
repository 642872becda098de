#include "options/options.h"

#include <ostream>

#include "options/closestNames.h"
#include "options/intLiteral.h"
#include "util/quote.h"

namespace kc {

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
