// The output file: the checks that it overwrites no input, the question
// before an existing file is replaced, the opening, and the closing whose
// failure is a failed write too. One place opens and one place commits, so
// that the file a user keeps is decided in this module alone.
#pragma once

#include <fstream>
#include <ostream>

#include "app/console.h"
#include "app/settings.h"

namespace kc {

class OutputFile {
 public:
  // Opens the file named by outFile (which is set) and says so. Ends the
  // run with exit 1 when it names an input file, with exit 0 ("No change.")
  // when it exists and the user does not answer "y", with exit 9 and the
  // system's text when it cannot be opened.
  OutputFile(const Settings& s, Console& console);

  // The stream the practice text is written to.
  std::ostream& stream() { return file_; }

  // Closes the file. Returns 0, or 9 when data still buffered could not be
  // written (the system's text is printed then) or an earlier write failed
  // (which printStrBuf has reported).
  int commit(Console& console);

 private:
  std::ofstream file_;
};

}  // namespace kc
