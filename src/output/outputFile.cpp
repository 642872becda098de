#include "output/outputFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "core/exitCodes.h"
#include "core/refusal.h"
#include "lessons/lessonChars.h"
#include "util/files.h"

namespace kc {

namespace {

void checkOutputTarget(const Settings& s, const std::string& optionFileRead,
                       const std::string& progressFile) {
  // The option file may set optFile to another name; the file read is the
  // one that must not be overwritten.
  const std::pair<const char*, const std::string*> inputs[] = {
      {"inFile", &s.inFile},
      {"textFile", &s.textFile},
      {"prosignFile", &s.prosignFile},
      {"optFile", &optionFileRead},
  };
  for (const auto& [name, value] : inputs) {
    if (!value->empty() && sameFile(s.outFile, *value))
      refuse(kExitFailure,
             fillIn("\nError: -outFile can't equal -%s, or the input file would be over written.\n",
                    {name}));
  }
  if (!progressFile.empty() && sameFile(s.outFile, progressFile))
    refuse(kExitFailure, progressFileRefusal("outFile", progressFile));
  if (sameFile(s.outFile, std::string(kLessonFileName)))
    refuse(kExitFailure,
           "\nError: -outFile can't equal lessonChars.txt, or the input file would be over "
           "written.\n");
}

void askToReplace(Console& console, const std::string& name) {
  console.msg() << fillIn("\nWarning: file: <%s> exists!\n\nEnter \"y\" to overwrite it: ", {name});
  if (readWord(console) != "y") endRun(kExitOk, "\nNo change.\n");
}

}  // namespace

void confirmReplacing(Console& console, const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) askToReplace(console, name);
}

std::string progressFileRefusal(const std::string& option, const std::string& progressFile) {
  return fillIn(
      "\nError: -%s can't be the progress file <%s>, or the practice history in it would be "
      "over written.\n",
      {option, progressFile});
}

OutputFile::OutputFile(const Settings& s, Console& console, const std::string& optionFileRead,
                       const std::string& progressFile)
    : name_(s.outFile) {
  const std::string& name = s.outFile;
  checkOutputTarget(s, optionFileRead, progressFile);
  struct stat st {};
  if (::stat(name.c_str(), &st) == 0) {
    // Offering to overwrite a folder would only end in a failed write after
    // the user said yes.
    if (S_ISDIR(st.st_mode))
      refuse(kExitWrite, fillIn("\nError: -outFile <%s> is a folder, not a file.\n", {name}));
    askToReplace(console, name);
  }
  errno = 0;
  if (!pending_.open(name)) {
    const std::string error = systemError();
    const std::string& folder = pending_.refusingFolder();
    // The folder is what keeps the file from being made: saying the file
    // is not writable would send the learner to the wrong place.
    refuse(kExitWrite,
           folder.empty()
               ? error + "\n" + fileErrorHint("Can't create", name, error)
               : fillIn("%s\nCan't create <%s>: the folder <%s> can't be written (%s).\n",
                        {error, name, folder, error}));
  }
  errno = 0;
  file_.open(pending_.path(), std::ios::out | std::ios::trunc | std::ios::binary);
  if (!file_.is_open()) {
    const std::string error = systemError();
    pending_.discard();
    refuse(kExitWrite, error + "\n" + fileErrorHint("Can't create", name, error));
  }
  console.msg() << "\nWriting file: " << name << "\n";
  // Shown now: a long run writes its text only at the end.
  console.msg().flush();
}

int OutputFile::commit(Console& console) {
  if (!file_.good()) {
    file_.close();
    pending_.discard();
    return kExitWrite;
  }
  // An empty practice text (reported by printStrBuf) is nothing to keep.
  const bool empty = file_.tellp() == std::streampos(0);
  errno = 0;
  file_.close();
  if (!file_.fail() && empty) {
    pending_.discard();
    return kExitOk;
  }
  if (file_.fail() || !pending_.commit()) {
    const std::string error = systemError();
    pending_.discard();
    console.msg() << error << "\n" << fileErrorHint("Can't write", name_, error);
    console.msg().flush();
    return kExitWrite;
  }
  return kExitOk;
}

}  // namespace kc
