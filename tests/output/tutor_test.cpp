#include "output/tutor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/run.h"
#include "output/output.h"
#include "support/nullSink.h"
#include "support/realTutors.h"
#include "support/testRun.h"
#include "util/utf8.h"

namespace kc {
namespace {

using testing::decoderView;
using testing::keyWithCw;
using testing::keyWithEbook2cw;
using testing::missingPrograms;

const TutorProfile& tutor(std::string_view name) {
  const TutorProfile* p = findTutor(name);
  EXPECT_NE(p, nullptr) << name;
  return p != nullptr ? *p : tutorProfiles().front();
}

// The practice text exactly as the output formatter writes it for a
// display format ("", "LF", "TAB", "LF_TAB").
std::string formatted(std::string_view raw, std::string_view format) {
  Settings s;
  s.displayFormat = format;
  return renderText(layoutText(s, raw), false);
}

struct ConvertCase {
  const char* name;
  std::string practice;
  std::string ebook2cw;  // lcwo writes the same
  std::string cw;
  std::string morse;
  std::string plain;
};

TEST(TutorText, EveryProfileTable) {
  const ConvertCase cases[] = {
      {.name = "slashed zeros become zero",
       .practice = "AØB 1Ø",
       .ebook2cw = "A0B 10\n",
       .cw = "A0B 10",
       .morse = "A0B 10",
       .plain = "A0B 10"},
      {.name = "prosigns, caret forms and SOS",
       .practice = "<BT> A<AR>B ^SK <SOS> ^SOS <KA>",
       .ebook2cw = "<BT> A<AR>B <SK> <SOS> <SOS> <KA>\n",
       .cw = "[BT] A[AR]B [SK] [SOS] [SOS] [KA]",
       .morse = "= A+B % <SOS> <SOS> &",
       .plain = "<BT> A<AR>B <SK> <SOS> <SOS> <KA>"},
      {.name = "single characters of the morse family",
       .practice = "<BT><AR><AS><DU>",
       .ebook2cw = "<BT><AR><AS><DU>\n",
       .cw = "[BT][AR][AS][DU]",
       .morse = "=+*-",
       .plain = "<BT><AR><AS><DU>"},
      {.name = "file prosign inside a group",
       .practice = "K^SKM <va>",
       .ebook2cw = "K<SK>M <VA>\n",
       .cw = "K[SK]M [VA]",
       .morse = "K%M %",
       .plain = "K<SK>M <VA>"},
      {.name = "no prosign: left as written",
       .practice = "<QQ> ^XY <B>",
       .ebook2cw = "<QQ> ^XY <B>\n",
       .cw = "<QQ> ^XY <B>",
       .morse = "<QQ> ^XY <B>",
       .plain = "<QQ> ^XY <B>"},
      {.name = "pause between words",
       .practice = "AB |S250 CD",
       .ebook2cw = "AB |S250 CD\n",
       .cw = "AB CD",
       .morse = "AB CD",
       .plain = "AB CD"},
      {.name = "pause glued to a word stands alone",
       .practice = "A|S250 B C|S250D",
       .ebook2cw = "A |S250 B C |S250 D\n",
       .cw = "A B C D",
       .morse = "A B C D",
       .plain = "A B C D"},
      {.name = "pause digits are no zeros",
       .practice = "|S250 A0",
       .ebook2cw = "|S250 A0\n",
       .cw = "A0",
       .morse = "A0",
       .plain = "A0"},
      {.name = "pause at a line end",
       .practice = "AB |S250\nCD |S250 \n",
       .ebook2cw = "AB |S250\nCD |S250\n",
       .cw = "AB\nCD \n",
       .morse = "AB\nCD \n",
       .plain = "AB\nCD \n"},
      {.name = "line-end blanks and tabs",
       .practice = "ABC \nDEF\tGH\t\nIJ ",
       .ebook2cw = "ABC\nDEF GH\nIJ\n",
       .cw = "ABC \nDEF\tGH\t\nIJ ",
       .morse = "ABC \nDEF\tGH\t\nIJ ",
       .plain = "ABC \nDEF\tGH\t\nIJ "},
      {.name = "review blocks stay apart by a pause",
       .practice = "KKKKK KKKKK \nKK KKK \n\nMMMMM MMMMM \nKM MK \n\n",
       .ebook2cw = "KKKKK KKKKK\nKK KKK\n|S1000\nMMMMM MMMMM\nKM MK\n",
       .cw = "KKKKK KKKKK \nKK KKK \n\nMMMMM MMMMM \nKM MK \n\n",
       .morse = "KKKKK KKKKK \nKK KKK \n\nMMMMM MMMMM \nKM MK \n\n",
       .plain = "KKKKK KKKKK \nKK KKK \n\nMMMMM MMMMM \nKM MK \n\n"},
      {.name = "LF layout: three empty lines are one break",
       .practice = "AB\n\n\n\nCD\n",
       .ebook2cw = "AB\n|S1000\nCD\n",
       .cw = "AB\n\n\n\nCD\n",
       .morse = "AB\n\n\n\nCD\n",
       .plain = "AB\n\n\n\nCD\n"},
      {.name = "empty lines at the ends and lines of blanks",
       .practice = "\n\nAB\n \t\nCD\n\n\n",
       .ebook2cw = "AB\n|S1000\nCD\n",
       .cw = "\n\nAB\n \t\nCD\n\n\n",
       .morse = "\n\nAB\n \t\nCD\n\n\n",
       .plain = "\n\nAB\n \t\nCD\n\n\n"},
      {.name = "accented letters: cw combinations",
       .practice = "ÄÖÜ ÇÉÈÀÑ ß",
       .ebook2cw = "ÄÖÜ ÇÉÈÀÑ ß\n",
       .cw = "[AA][OE][UT] [CE][UI][AU][AK][GM] ß",
       .morse = "ÄÖÜ ÇÉÈÀÑ ß",
       .plain = "ÄÖÜ ÇÉÈÀÑ ß"},
      {.name = "empty text", .practice = "", .ebook2cw = "", .cw = "", .morse = "", .plain = ""},
  };
  for (const ConvertCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toTutorText(tutor("ebook2cw"), c.practice), c.ebook2cw);
    EXPECT_EQ(toTutorText(tutor("lcwo"), c.practice), c.ebook2cw);
    EXPECT_EQ(toTutorText(tutor("cw"), c.practice), c.cw);
    EXPECT_EQ(toTutorText(tutor("morse"), c.practice), c.morse);
    EXPECT_EQ(toTutorText(tutor("plain"), c.practice), c.plain);
  }
}

struct UnkeyableCase {
  const char* name;
  const char* profile;
  std::string practice;
  std::vector<std::string> expected;
};

TEST(TutorText, UnkeyableTable) {
  const std::string lessons = formatted("KMURESNAPTLWI.JZ{FOY,VG5/Q92H38B?47C1D60X", "");
  const UnkeyableCase cases[] = {
      {"ebook2cw keys the whole lesson order", "ebook2cw", lessons, {}},
      {"cw keys the whole lesson order", "cw", lessons, {}},
      {"morse keys the whole lesson order", "morse", lessons, {}},
      {"plain keys anything", "plain", "#€<QQ>|\r", {}},
      {"zeros, pauses and prosigns are never characters",
       "ebook2cw",
       "Ø0 |S250 <HH> ^KA <SOS>",
       {}},
      {"ebook2cw: unknown signs, distinct, in order",
       "ebook2cw",
       "A#B%C#<QQ>^X|Y€",
       {"#", "%", "<", ">", "^", "|", "€"}},
      {"ebook2cw keys accented, Greek and Cyrillic letters", "ebook2cw", "ÄÖÜ ñ ß Ω Ж", {}},
      {"lcwo like ebook2cw", "lcwo", "A_B", {"_"}},
      {"cw: no signs of its own, accented letters spelled",
       "cw",
       "ßÄB!&~<QQ>'_,Ñ",
       {"ß", "!", "&", "~", "<", ">"}},
      {"cw keys every prosign as a combination", "cw", "<HH> <KA> ^VE <SOS>", {}},
      {"morse: prosigns without a single character, as written",
       "morse",
       "<BT> <SK> A <HH> <VE> ^VA <AR> ^HH <SOS>",
       {"<HH>", "<VE>", "^HH", "<SOS>"}},
      {"morse: its -B punctuation, not its signals of its own",
       "morse",
       "A!B_C;D$E@F&G*H%I~J^K#L[M]",
       {"&", "*", "%", "~", "^", "#", "[", "]"}},
  };
  for (const UnkeyableCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(unkeyable(tutor(c.profile), c.practice), c.expected);
  }
}

// The first and last character of every range a profile keys, and the
// characters just outside them: a range dropped from a profile, or one cut
// short, refuses a character the tutor keys.
TEST(TutorText, EveryRangeFromItsFirstToItsLastCharacter) {
  struct Row {
    const char* name;
    const char* profile;
    std::u32string keyed;
    std::u32string refused;
  };
  const std::u32string ebookKeyed =
      U"!\x22$&)+;=?Z\x5C`z\u00AB\u00BB\u00C0\u00D6\u00D8\u00F6\u00F8\u0185\u0391\u03A1\u03A3"
      U"\u03A9\u03B1\u03C1\u03C3\u03C9\u0400\u045F\u05D0\u05D9\u05DB\u05DC\u05DE\u05DF\u05E1"
      U"\u05E2\u05E4\u05E6\u05EA\u0621\u0627\u0628\u062A\u063A\u0641\u0646\u0648\u064A";
  const std::u32string ebookRefused =
      U"#%*<>[]_{\u00AA\u00AC\u00BA\u00BC\u00BF\u00D7\u00F7\u0186\u0390\u03A2\u03AA\u03B0\u03C2"
      U"\u03CA\u03FF\u0460\u05CF\u05DA\u05DD\u05E0\u05E3\u05E5\u05EB\u0620\u0622\u0626\u0629"
      U"\u063B\u0640\u0647\u0649\u064B";
  const Row rows[] = {
      {.name = "ebook2cw", .profile = "ebook2cw", .keyed = ebookKeyed, .refused = ebookRefused},
      {.name = "lcwo", .profile = "lcwo", .keyed = ebookKeyed, .refused = ebookRefused},
      {.name = "cw", .profile = "cw", .keyed = U"\x22$')+;=?Z_az", .refused = U"!#%&*<>[^`{"},
      {.name = "morse", .profile = "morse", .keyed = U"!\x22$')+;=?Z_az", .refused = U"#%&*<>[^`{"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto spaced = [](const std::u32string& chars) {
      std::string text;
      for (char32_t c : chars) {
        appendUtf8(text, c);
        text += ' ';
      }
      return text;
    };
    EXPECT_EQ(unkeyable(tutor(row.profile), spaced(row.keyed)), std::vector<std::string>{});
    std::vector<std::string> refused;
    for (char32_t c : row.refused) {
      refused.emplace_back();
      appendUtf8(refused.back(), c);
    }
    EXPECT_EQ(unkeyable(tutor(row.profile), spaced(row.refused)), refused);
  }
}

TEST(TutorText, NamesAndMessages) {
  EXPECT_EQ(tutorNames(), "ebook2cw, lcwo, cw, morse, plain");
  EXPECT_EQ(findTutor("EBOOK2CW"), nullptr);
  EXPECT_EQ(findTutor(""), nullptr);
  for (const TutorProfile& p : tutorProfiles()) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(findTutor(p.name), &p);
    EXPECT_EQ(toTutorText(p, "Ø\n"), "0\n");
    EXPECT_FALSE(p.help.empty());
  }
  EXPECT_EQ(unkeyableMessage(tutor("morse"), {"<HH>", "#"}),
            "\nError: the tutor <morse> cannot key these characters of the practice: <HH> #\n"
            "Leave them out of the lists, or choose another tutor: ebook2cw, lcwo, cw, morse, "
            "plain.\n");
}

// Practice as the formatter writes it, short enough to key quickly: code
// groups with zeros, prosigns and a file prosign, pauses from "*"
// delimiters, every display format, and review blocks with a header and a
// trailer.
struct Practice {
  const char* name;
  std::string text;
  bool everyProsign = false;  // some have no single character
};

std::vector<Practice> practices() {
  const std::string groups = "KM0UR E{SNA P)T0L WI.JZ ^ARFO Y,VG5 /Q92H 38B?4 7C1D6 0X0KM ";
  return {
      {"code groups", formatted(groups, "")},
      {"LF", formatted(groups + groups, "LF")},
      {"TAB", formatted(groups + groups, "TAB")},
      {"LF_TAB", formatted(groups + groups, "LF_TAB")},
      {"pauses", formatted("ABC |S250 DEF |S250 G0H|S250 IJ ( KL |S250 ", "")},
      {"review blocks", formatted("{\nKKKKK KKKKK ) \nKK KKK KKKK ) \n\n{\nMMMMM MMMMM ) \n"
                                  "MM KM MKM ) \nKMK MMK ) \n\n",
                                  "")},
      // Not KA: multimon-ng reads its -.-.- as another sign and loses the
      // word gap after it.
      {"every prosign", formatted("A( B) C{ D[ E] F# G$ H! I% J& ^SKL ^SOS ", ""), true},
  };
}

TEST(RealTutors, Ebook2cwKeysThePracticeAsWritten) {
  if (const std::string missing = missingPrograms("ebook2cw sox multimon-ng"); !missing.empty())
    GTEST_SKIP() << "not installed: " << missing;
  for (const char* name : {"ebook2cw", "lcwo"}) {
    for (const Practice& p : practices()) {
      SCOPED_TRACE(std::string(name) + ": " + p.name);
      const std::string text = toTutorText(tutor(name), p.text);
      ASSERT_EQ(unkeyable(tutor(name), p.text), std::vector<std::string>{});
      const testing::Ebook2cwRun run = keyWithEbook2cw(text);
      EXPECT_EQ(run.warnings, "") << run.log;
      // Equal text: no <BT> for a blank line or a line-end space, zero as
      // zero (never Ö), every prosign and group heard once.
      EXPECT_EQ(run.decoded, decoderView(text));
    }
  }
}

TEST(RealTutors, Ebook2cwHearsTheDefaultTextWrong) {
  // What a learner got before the profiles: the formatter's own text keys
  // zero as Ö and adds a <BT> for the line-end space and one for the
  // review's empty line.
  if (const std::string missing = missingPrograms("ebook2cw sox multimon-ng"); !missing.empty())
    GTEST_SKIP() << "not installed: " << missing;
  const testing::Ebook2cwRun run = keyWithEbook2cw(formatted("K0M \n\nUR ", ""));
  EXPECT_EQ(run.warnings, "");
  EXPECT_EQ(run.decoded, "KÖM = = UR");
}

// Debian's morse heard, not read: its text played into a private null sink
// and read back by multimon-ng, which names AS "&" and SK "<SK>". Its "&"
// was once written for AS, which morse drops without -S and keys as KA
// with it; without -B it drops "=", "+", "(" and ")".
TEST(RealTutors, MorseKeysThePracticeAsWritten) {
  if (const std::string missing = missingPrograms("morse timeout pulseaudio parec sox multimon-ng");
      !missing.empty())
    GTEST_SKIP() << "not installed: " << missing;
  testing::NullSink sink;
  if (!sink.problem().empty()) GTEST_SKIP() << sink.problem();
  const std::string practice = "KM <BT> K<AR> M<AS> K<SK> M<DU> (K) K_M K$M";
  const std::string text = toTutorText(tutor("morse"), practice);
  ASSERT_EQ(unkeyable(tutor("morse"), practice), std::vector<std::string>{});
  testing::TempDir dir;
  dir.write("practice.txt", "VVV " + text + "\n");
  // morse has been seen to wait forever for a sound server busy with other
  // tests' sound: a hung client is stopped and asked again, up to three
  // times; what it keys is still compared exactly.
  const std::string command =
      "timeout 30 morse -B -S -e -w 25 < '" + dir.file("practice.txt") + "' > /dev/null 2>&1";
  // The decoder may lose the opening VVV while it locks on the tone.
  const std::string expected = "KM = K+ M& K<SK> M- (K) K_M K$M";
  int status = -1;
  std::string heard;
  for (int attempt = 0; attempt < 3 && status != 0; ++attempt) {
    sink.startRecording(dir.file("heard.raw"));
    status = std::system(command.c_str());
    sink.stopRecording();
    heard = testing::decodeRecording(dir.file("heard.raw"));
  }
  EXPECT_EQ(status, 0);
  ASSERT_GE(heard.size(), expected.size()) << heard;
  EXPECT_EQ(heard.substr(heard.size() - expected.size()), expected) << heard;
  EXPECT_LE(heard.size() - expected.size(), 4u) << heard;
}

TEST(RealTutors, CwSendsEveryCharacter) {
  if (const std::string missing = missingPrograms("cw timeout"); !missing.empty())
    GTEST_SKIP() << "not installed: " << missing;
  for (const char* name : {"cw"}) {
    for (const Practice& p : practices()) {
      SCOPED_TRACE(std::string(name) + ": " + p.name);
      const std::string text = toTutorText(tutor(name), p.text);
      ASSERT_EQ(unkeyable(tutor(name), p.text), std::vector<std::string>{});
      const testing::CwRun run = keyWithCw(text);
      EXPECT_EQ(run.complaints, "");
      EXPECT_EQ(run.echo, text);
      // cw keys these as procedural signals of its own, not as written.
      const char* ownSignals = "<>!&^~";
      EXPECT_EQ(run.echo.find_first_of(ownSignals), std::string::npos) << run.echo;
    }
  }
  const std::string accented = toTutorText(tutor("cw"), "ÄÖÜ ÇÉÈÀÑ");
  EXPECT_EQ(keyWithCw(accented).complaints, "");
  // The formatter's own text: cw cannot send the slashed zero's two bytes
  // nor the pause command's bar.
  const testing::CwRun plain = keyWithCw("AØ |S250 B");
  EXPECT_EQ(plain.complaints, "?\xC3?\x98?|");
}

}  // namespace
}  // namespace kc
