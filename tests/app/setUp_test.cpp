// Set-up leaves the option values as they were typed and puts what it
// works out from them in the lists the modes read.
#include "app/setUp.h"

#include <gtest/gtest.h>

#include "support/changeDir.h"
#include "support/testRun.h"
#include "util/utf8.h"

namespace kc {
namespace {

using testing::ChangeDir;
using testing::TempDir;
using testing::TestRun;

// Each row runs setUp on its own options and checks two things: the Settings strings keep the
// typed values, or the defaults where an option was not typed, and the Lists fields hold what
// set-up derived.
TEST(SetUpTest, OptionsStayAsTypedAndListsHoldWhatSetUpMade) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    // The option values after set-up: exactly as typed.
    std::string cgList, inList, repeat, displayFormat, must;
    // What set-up made of them.
    std::string listsCgList, listsInList;
    std::u32string cgChars;
    std::string listsMust;
    int64_t repeatCount;
    bool scrambleRepeat;
  };
  // As the rows expect, lists are upper-cased and ranges expanded: -must "km" becomes "KM" and
  // -inList "a-c<bt>" becomes "ABC<BT>". repeatCount is the number in -repeat ("r2" gives 2, "rR3"
  // gives 3), and only the "rR3" row expects scrambleRepeat.
  const Row rows[] = {
      {.name = "code groups of a lesson range, favouring the last",
       .args = {"-codeGroups", "-lesson=3:5", "-favorLast", "-must=km", "-repeat=r2",
                "-displayFormat=lf", "-cgList=a-c"},
       .cgList = "a-c",
       .inList = "A-Za-z",
       .repeat = "r2",
       .displayFormat = "lf",
       .must = "km",
       .listsCgList = "URERRREEEEEE",
       .listsInList = "",
       .cgChars = U"URE",
       .listsMust = "KM",
       .repeatCount = 2,
       .scrambleRepeat = false},
      {.name = "words from inList",
       .args = {"-inFile=w.txt", "-lesson=0:0", "-inList=a-c<bt>", "-repeat=3"},
       .cgList = "A-Z0-9/.,?=",
       .inList = "a-c<bt>",
       .repeat = "3",
       .displayFormat = "",
       .must = "",
       .listsCgList = "KMURESNAPTLWI.JZ{FOY,VG5/Q92H38B?47C1D60X",
       .listsInList = "ABC<BT>",
       .cgChars = U"",
       .listsMust = "",
       .repeatCount = 3,
       .scrambleRepeat = false},
      {.name = "scrambled repeats of a text file",
       .args = {"-textFile=t.txt", "-lesson=2", "-repeat=rR3", "-favorWeak",
                "-progressFile=none.db", "-mixedMode=3"},
       .cgList = "A-Z0-9/.,?=",
       .inList = "A-Za-z",
       .repeat = "rR3",
       .displayFormat = "",
       .must = "",
       .listsCgList = "KM",
       .listsInList = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz",
       .cgChars = U"KM",
       .listsMust = "",
       .repeatCount = 3,
       .scrambleRepeat = true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets a fresh temporary directory as its working directory, so file names in the
    // options, such as w.txt, t.txt and none.db, are looked up there and no row sees another's
    // files.
    TempDir dir;
    ChangeDir cd(dir.path());
    TestRun t;
    // The rows' options follow a program name in argv[0], as on a command line.
    std::vector<std::string> argv = {"keyclacker"};
    argv.insert(argv.end(), row.args.begin(), row.args.end());
    // Every row expects setUp to return an empty optional before the fields are read.
    EXPECT_FALSE(setUp(t.run, argv).has_value());
    const Settings& s = t.run.settings;
    EXPECT_EQ(s.cgList, row.cgList);
    EXPECT_EQ(s.inList, row.inList);
    EXPECT_EQ(s.repeat, row.repeat);
    EXPECT_EQ(s.displayFormat, row.displayFormat);
    EXPECT_EQ(s.must, row.must);
    const Lists& lists = t.run.lists;
    EXPECT_EQ(lists.cgList, row.listsCgList);
    EXPECT_EQ(lists.inList, row.listsInList);
    // Both sides are UTF-8 encoded before comparing, so a failure prints readable text instead of
    // u32string code points.
    EXPECT_EQ(encodeUtf8(lists.cgChars), encodeUtf8(row.cgChars));
    EXPECT_EQ(lists.must, row.listsMust);
    EXPECT_EQ(lists.repeatCount, row.repeatCount);
    EXPECT_EQ(lists.scrambleRepeat, row.scrambleRepeat);
  }
}

}  // namespace
}  // namespace kc
