/*
 * Writes one of two help topics to standard output. FILES is a fixed text on the files the program
 * reads and writes. OPTIONS lists every option name with its current value as the run resolved it.
 * The topic comes from the help setting, matched without regard to case, and anything else prints
 * an error that lists the choices. The stream is cleared before writing and flushed after, and the
 * result of that flush alone decides which of the two exit codes is returned.
 */
#include "options/help.h"

#include <cerrno>
#include <ostream>
#include <string_view>

#include "core/exitCodes.h"
#include "options/optionTable.h"
#include "options/optionValues.h"
#include "prosigns/prosignCodes.h"
#include "util/utf8.h"

namespace kc {

namespace {

// Printed after its heading, exactly as it stands; the closing tabs are
// part of it.
constexpr std::string_view kFilesText = R"text(
Some features read or write a file whose name you give in an option. The
names are yours to choose and only describe what a file holds; a name that
ends in ".txt" lets you open and change the file in any plain text editor.
Each part below names a file, or the option that takes one, with an example.

lessonChars.txt
  No option names this file. When it is in the current folder, it gives the
  list and the order of your lesson characters, so you can follow the order
  of your own course. The lesson option uses it directly, and other
  features use it behind the scenes. It replaces the built-in order, which
  begins kmur... and is usually credited to the Koch method. The user guide
  describes the file in detail.

-outFile=practice.txt
  Add it to any command to capture the output in this file instead of
  showing it on the screen. If the file is already there, you are asked
  before it is overwritten.

-prosignFile=prosigns.txt
  A sample, sample-prosigns.txt, comes with the program (docs/ in the
  source, share/keyclacker/ once installed). Use the option with word
  practice (the inFile option) or with code groups. The file holds one
  prosign a line, such as <BT>, and lines that begin with "#" are comments.
  A prosign is a way to send an instruction or a short message with a sound
  of its own. In text it is written as two letters in angle brackets, such
  as <SK> or <BT>. A code tutor sounds it as one signal, without the usual
  space between the letters: not as four characters, and not as two letters
  of a word.

-optFile=groups.txt
  Every option of the command line can be kept, with comments, in an option
  file. It saves time and typing, and some users keep several of them for
  different purposes (a sample, sample-options.txt, comes with the program).
  This command line:

    keyclacker -codeGroups -num=200 -cgLen=2:6 -outFile=out.txt -lesson=12

  does the same as keyclacker -optFile=groups.txt with this groups.txt:

********************************************************
# groups.txt: my daily code groups
# One option per line. Put a comment right after a value:
# a space before the "#" would become part of the value.
codeGroups# random code groups
num=200# how many groups
cgLen=2:6# from 2 to 6 characters long
outFile=out.txt# keep them in a file
lesson=12# my current lesson
********************************************************

  Lines that begin with "#" or "//" are comments, a line that begins with
  "/*" hides itself and every line up to and including the next one that
  begins with "*", and a line "# END" ends the file. Naming a file that
  does not exist offers to create it from the rest of the command line.
  A value on the command line overrides the one in the file, so the same
  file serves the next lesson too: keyclacker -optFile=groups.txt -lesson=13

-inFile=words.txt
  Word practice from any text: a list of words, an article, a whole book.
  A word is a run of letters and/or a prosign; prosigns in a word file need
  no prosign file. Words joined by "~" (my~linked~words) count as one word
  for suffix, prefix and repeat when "~" is in inList (-inList=A-Z~), and
  the tutor never sees the "~". Other
  punctuation is not kept, nor are digits unless your lessons hold them;
  neither the layout of the file nor the letter case matters.
  From this words.txt:

********************************************************
The Ham Radio Club and the Morse Guild meet at the hall
each week
    Ann-2    Bob    Carl-15
    Dave     Eve-7
!! ;; :: (*) &
599 73 2024
********************************************************

  keyclacker -inFile=words.txt -lesson=0:0 takes these unique words from
  it, in no particular order:

  hall radio ann the week guild bob meet eve club at each carl and morse
  ham dave

-audio=lesson.mp3
  Also writes the practice text as Morse audio, at the speeds of the wpm
  and farnsworth options and the pitch of the tone option. The ending of
  the name picks the format: .wav, .flac, .ogg, .opus or .mp3.

-score=copy.txt -key=lesson.txt
  Scores what you typed while listening (copy.txt) against the practice
  text it was made from (lesson.txt, the outFile of that run): both are
  UTF-8 text of at most 16 MB, laid out as you like.

progress.db
  Every scored copy, and what made each practice text the program wrote,
  is kept in a SQLite file: $XDG_DATA_HOME/keyclacker/progress.db, or
  ~/.local/share/keyclacker/progress.db, or the file the progressFile
  option names. The progress option shows it, favorWeak uses it, and with
  noLog a run records nothing.

Scroll to the top of the screen to read all of this from its start; a
full-screen window keeps the lines from wrapping.
)text"
                                        "\t\t";

}  // namespace

int showHelp(const Settings& s, const Lists& lists, Console& console) {
  // Upper-casing the setting makes files, Files and FILES all select the same topic, since the
  // comparisons below are against upper-case names only.
  const std::string topic = toUpper(s.help);
  // All three branches write to this one stream, so the flush at the end covers whichever of them
  // ran.
  std::ostream& out = console.out;
  // A message that failed earlier leaves the stream failed; the topic gets
  // a try of its own, so that errno is about the topic.
  out.clear();
  errno = 0;
  // The heading is written first, then kFilesText exactly as stored, including the two tabs that
  // close it.
  if (topic == "FILES") {
    out << "\n\t\tFile Information: files that you might use\n" << kFilesText;
  } else if (topic == "OPTIONS") {
    out << "\n\t\tYour command line plus default values are shown below.\n";
    // Rows come in the order optionsByName yields them, each printed as name=value on its own
    // line, and the help row is skipped. cgList shows lists.lessonChars and inList shows its
    // upper-cased form instead of the raw settings, while every other row takes optionValueText of
    // the settings.
    for (const OptionRow* row : optionsByName()) {
      if (row->name == "help") continue;
      // The lesson selection, in internal codes, stands for cgList.
      const std::string value = row->name == "cgList"   ? lists.lessonChars
                                : row->name == "inList" ? inListUpperCase(s.inList)
                                                        : optionValueText(s, *row);
      // Every value, not only cgList's, is passed through prosignText before it is printed.
      out << row->name << "=" << prosignText(value) << "\n";
    }
  } else {
    // An unknown topic, an empty one included, still writes to standard output and reaches the
    // same flush and exit code as the valid topics.
    out << "\nError: Invalid value for the option <help>, \n\tchoices are (case insensitive): "
           "FILES, OPTIONS.\n";
  }
  // A topic that could not be written is a failed write; otherwise no
  // practice text was made, so every topic ends like a refused run.
  if (flushStandardOutput(console) != kExitOk) return kExitWrite;
  // Success is never returned here. A flush that works yields kExitFailure for every topic, and
  // only a failing flush turns that into kExitWrite.
  return kExitFailure;
}

}  // namespace kc
