// The output file: the checks that it overwrites no input and is no
// folder, the question before an existing file is replaced, the opening,
// and the commit. The text is written to a temporary file beside the
// target that replaces it only once the whole text is written and closed:
// a run that fails or is interrupted leaves the target as it was. One
// place opens and one place commits, so that the file a user keeps is
// decided in this module alone.
#pragma once

#include <fstream>
#include <ostream>
#include <string>

#include "core/console.h"
#include "core/settings.h"
#include "util/pendingFile.h"

namespace kc {

// Asks before an existing regular file is replaced, as the output file
// does: ends the run with exit 0 ("No change.") unless the user answers
// "y". A new name, a device or a pipe is not asked about.
void confirmReplacing(Console& console, const std::string& name);

// The message that refuses an output option naming the progress file.
std::string progressFileRefusal(const std::string& option, const std::string& progressFile);

class OutputFile {
 public:
  // Opens the file named by outFile (which is set) and says so. Ends the
  // run with exit 1 when it names an input file (optionFileRead is the
  // option file actually read, or empty) or the progress file (by its real
  // path, also through a link; empty when none), with exit 9 when it is a folder,
  // with exit 0 ("No change.") when it exists and the user does not answer
  // "y", with exit 9 and the system's text when it cannot be opened.
  OutputFile(const Settings& s, Console& console, const std::string& optionFileRead,
             const std::string& progressFile);

  // The stream the practice text is written to.
  std::ostream& stream() { return file_; }

  // Closes the file and, when a text was written to it, puts it in the
  // target's place; with no text the target stays as it was. Returns 0, or
  // 9 when data still buffered could not be written or the file could not
  // take the target's place (the system's text is printed then) or an
  // earlier write failed (which printStrBuf has reported); the target is
  // then unchanged.
  int commit(Console& console);

 private:
  std::string name_;
  PendingFile pending_;
  std::ofstream file_;
};

}  // namespace kc
