/*
 * Builds the option table once, on first use, from three small row makers that each fill only the
 * member pointer matching the row's kind. setOption turns text into a field value through a row,
 * and optionValueText turns the field back into text. setDefaults feeds every row's default
 * through setOption, and the option-file reader feeds it user text the same way, so defaults and
 * user values share one conversion. findOption and optionsByName both hand out pointers into the
 * single static table, so those pointers stay valid for the rest of the program.
 */
#include "options/optionTable.h"

#include <algorithm>

#include "options/intLiteral.h"
#include "output/tutor.h"

namespace kc {

namespace {

// Each maker fills exactly one of the three member pointers and leaves the other two null;
// setOption and optionValueText dereference only the pointer that matches kind, so kind and the
// filled pointer must always agree.
OptionRow text(std::string_view name, std::string_view def, std::string help,
               std::string Settings::*field) {
  return {name, OptionKind::kText, def, std::move(help), field, nullptr, nullptr};
}
OptionRow integer(std::string_view name, std::string_view def, std::string help,
                  int64_t Settings::*field) {
  return {name, OptionKind::kInt, def, std::move(help), nullptr, field, nullptr};
}
// True/false options take no default argument: each one starts as "false", which parseBool
// accepts.
OptionRow flag(std::string_view name, std::string help, bool Settings::*field) {
  return {name, OptionKind::kBool, "false", std::move(help), nullptr, nullptr, field};
}

}  // namespace

// Matching is exact and covers the whole string: "T" and "True" are accepted, but "yes", "TrUe"
// and " true" are not. value is cleared before the search, so on a false return it is always
// false. For example, "maybe" leaves value false and returns false, while "F" leaves value false
// and returns true.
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

// The table itself, one row per option in registration order: adding an
// option is adding a row here.
const std::vector<OptionRow>& optionTable() {
  using S = Settings;
  // A function-local static: built on the first call, after which the same vector is returned, so
  // the row addresses that findOption and optionsByName hand out never move. Help strings are
  // assembled at that first call from the limit constants and tutorNames(), so changing a limit
  // also changes its help text.
  static const std::vector<OptionRow> table = {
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
           "Word practice (inFile) only: each output word is sent only once\n (num option "
           "quantity may be reduced). (default false)",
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
      text("snr", "",
           "Add receiver noise at this signal-to-noise ratio in dB, -10 to 40, measured in "
           "the bandwidth around the tone; none = no noise.",
           &S::snr),
      integer("bandwidth", "500",
              "Width in Hz of the receiver's filter around the tone, which the noise, static "
              "and other stations pass: 100 to 3000.",
              &S::bandwidth),
      integer("qsb", "0", "Fading depth in dB, 0 to 40: the signal swells and sinks slowly.",
              &S::qsb),
      text("qsbRate", "0.3", "Fades a second on average, 0.05 to 2.", &S::qsbRate),
      integer("qrm", "0",
              "Other stations beside the tone, 0 to 10, sending call signs and exchanges.",
              &S::qrm),
      integer("qrn", "0", "Static crashes a minute, 0 to 600.", &S::qrn),
      integer("fist", "0",
              "A human sender: element and gap lengths vary by this many percent, 0 to 25.",
              &S::fist),
      integer("wpmSpread", "0",
              "Each word or group at its own speed, within this many percent of wpm, 0 to 30.",
              &S::wpmSpread),
      integer("toneSpread", "0",
              "Each word or group at its own tone, within this many Hz of tone, 0 to 100.",
              &S::toneSpread),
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
      text("train", "",
           "Practise live: echo (each item played, typed and marked at once) or copy (the "
           "session played through, typed along, scored at the end).",
           &S::train),
      text("device", "",
           "Sound output for play and train, sound input for decode=mic; list shows the "
           "outputs found (the inputs with decode=mic). Default: the system's default.",
           &S::device),
      text("tutor", "",
           "Write the text the way a tutor keys it exactly: " + tutorNames() +
               ".\nebook2cw, lcwo: zero as 0, no <BT> from empty lines or line ends; cw: "
               "prosigns as [BT];\nmorse -B -S: = + * - % for BT AR AS DU SK; plain: zero as 0, no "
               "pause "
               "commands.",
           &S::tutor),
      text("score", "",
           "File of a typed copy to score against the practice text named by key; prints the "
           "errors, the accuracy and whether to move on, and records the session.",
           &S::score),
      text("key", "", "The practice text (outFile, or the screen saved) that score compares with.",
           &S::key),
      text("decode", "",
           "Print the text keyed in a recording (WAV, FLAC, Ogg, MP3, ...): the tone, the "
           "speed and the gaps are the sender's own. Unknown patterns show as * and are "
           "listed with their dots and dashes on standard error. mic decodes the sound input "
           "live, each character as it is recognised; Esc or Ctrl-C ends.",
           &S::decode),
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
  return table;
}

// Sorts pointers rather than copies, so the table itself keeps registration order. The comparison
// is string_view's, byte by byte and case-sensitive, so an upper-case name such as MMR sorts
// before every lower-case one.
std::vector<const OptionRow*> optionsByName() {
  std::vector<const OptionRow*> rows;
  for (const auto& row : optionTable()) rows.push_back(&row);
  std::sort(rows.begin(), rows.end(),
            [](const OptionRow* a, const OptionRow* b) { return a->name < b->name; });
  return rows;
}

// A linear, exact, case-sensitive scan: "mmr" finds nothing, and if two rows shared a name, the
// first in registration order would win. The option-file reader refuses a null result for
// name=value lines but silently passes over a bare word.
const OptionRow* findOption(std::string_view name) {
  for (const auto& row : optionTable())
    if (row.name == name) return &row;
  return nullptr;
}

// Defaults pass through the same conversion as user text, so an integer default has to be a
// literal that parseIntLiteral accepts; setOption's result is not checked here, so a default that
// fails to convert is not reported.
void setDefaults(Settings& settings) {
  for (const auto& row : optionTable()) setOption(settings, row, row.defaultValue);
}

// The field is always written, whether the text is valid or not; only the return value reports
// invalid text, and the option-file reader does not look at it.
bool setOption(Settings& settings, const OptionRow& row, std::string_view text) {
  switch (row.kind) {
    case OptionKind::kText:
      // Text options store the text exactly as given, with no trimming and no quote removal, and
      // never fail.
      settings.*row.text = std::string(text);
      return true;
    case OptionKind::kInt: {
      // value starts at 0 and is stored whatever parseIntLiteral returns; outOfRange is not
      // consulted here, so the caller learns only ok.
      int64_t value = 0;
      bool outOfRange = false;
      const bool ok = parseIntLiteral(text, value, outOfRange);
      settings.*row.integer = value;
      return ok;
    }
    case OptionKind::kBool: {
      // parseBool clears value before matching, so invalid text stores false.
      bool value = false;
      const bool ok = parseBool(text, value);
      settings.*row.flag = value;
      return ok;
    }
  }
  // Reached only for a kind outside the three enumerators, since every case returns.
  return false;
}

// Text comes back as it was stored, integers in plain decimal (for example -5 as "-5"), and flags
// as "true" or "false", both of which parseBool reads back to the same value.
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

}  // namespace kc
