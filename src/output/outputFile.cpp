#include "output/outputFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "app/exitCodes.h"
#include "lessons/lessonChars.h"
#include "util/files.h"

namespace kc {

namespace {

void checkOutputTarget(const Settings& s, Console& console) {
  const std::pair<const char*, const std::string*> inputs[] = {
      {"inFile", &s.inFile},
      {"textFile", &s.textFile},
      {"prosignFile", &s.prosignFile},
      {"optFile", &s.optFile},
  };
  for (const auto& [name, value] : inputs) {
    if (!value->empty() && sameFile(s.outFile, *value))
      fail(console, kExitFailure,
           fillIn("\nError: -outFile can't equal -%s, or the input file would be over written.\n",
                  {name}));
  }
  if (sameFile(s.outFile, std::string(kLessonFileName)))
    fail(console, kExitFailure,
         "\nError: -outFile can't equal lessonChars.txt, or the input file would be over "
         "written.\n");
}

}  // namespace

OutputFile::OutputFile(const Settings& s, Console& console) {
  const std::string& name = s.outFile;
  checkOutputTarget(s, console);
  struct stat st {};
  if (::stat(name.c_str(), &st) == 0) {
    console.out << fillIn("\nWarning: file: <%s> exists!\n\nEnter \"y\" to overwrite it: ", {name});
    if (readWord(console) != "y") fail(console, kExitOk, "\nNo change.\n");
  }
  errno = 0;
  file_.open(name, std::ios::out | std::ios::trunc | std::ios::binary);
  if (!file_.is_open()) fail(console, kExitWrite, systemError() + "\n");
  console.out << "\nWriting file: " << name << "\n";
}

int OutputFile::commit(Console& console) {
  if (!file_.good()) {
    file_.close();
    return kExitWrite;
  }
  errno = 0;
  file_.close();
  if (file_.fail()) {
    console.out << systemError() << "\n";
    console.out.flush();
    return kExitWrite;
  }
  return kExitOk;
}

}  // namespace kc
