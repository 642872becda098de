// Band conditions from the options: every refusal with its whole message,
// the values a run hands the keyer, and whole runs where the conditions
// change the audio but never the practice text.
#include "audio/conditionsOptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/refusal.h"
#include "options/optionTable.h"
#include "support/testRun.h"

namespace kc {
namespace {

using testing::Outcome;
using testing::runInProcess;
using testing::TempDir;

// Every test case starts from these defaults and changes only what it needs.
Settings defaults() {
  Settings s;
  setDefaults(s);
  return s;
}

// message is the whole text, leading and trailing newline included, because the test compares it
// exactly.
struct RefusalCase {
  const char* name;
  std::function<void(Settings&)> change;
  std::string message;
};

// Every refusal of a condition, with the change to the defaults that
// draws it.
std::vector<RefusalCase> refusalTable() {
  // Messages shared by several cases are built once; each case must still match the wording, the
  // bounds and the newlines.
  const std::string snr =
      "\nError: snr, the signal-to-noise ratio, must be a number from -10 to 40 dB (none, the "
      "default, adds no noise).\n";
  const std::string bandwidth =
      "\nError: bandwidth, the receiver's filter around the tone, must be from 100 to 3000 Hz "
      "(default 500).\n";
  const std::string rate =
      "\nError: qsbRate must be a number from 0.05 to 2 fades a second (default 0.3).\n";
  // Each range is tested one step past its edge. snr and qsbRate are strings, so text that is not
  // a number, a blank and an empty value are refused with the same range message.
  return {
      {.name = "snr below", .change = [](Settings& s) { s.snr = "-10.5"; }, .message = snr},
      {.name = "snr above", .change = [](Settings& s) { s.snr = "41"; }, .message = snr},
      {.name = "snr not a number", .change = [](Settings& s) { s.snr = "6dB"; }, .message = snr},
      {.name = "snr blank", .change = [](Settings& s) { s.snr = " "; }, .message = snr},
      {.name = "bandwidth below",
       .change = [](Settings& s) { s.bandwidth = 99; },
       .message = bandwidth},
      {.name = "bandwidth above",
       .change = [](Settings& s) { s.bandwidth = 3001; },
       .message = bandwidth},
      {.name = "qsb above",
       .change = [](Settings& s) { s.qsb = 41; },
       .message =
           "\nError: qsb, the fading depth, must be from 0 to 40 dB (default 0, no fading).\n"},
      {.name = "qsb negative",
       .change = [](Settings& s) { s.qsb = -1; },
       .message =
           "\nError: qsb, the fading depth, must be from 0 to 40 dB (default 0, no fading).\n"},
      {.name = "qsbRate too slow",
       .change = [](Settings& s) { s.qsbRate = "0.04"; },
       .message = rate},
      {.name = "qsbRate too fast",
       .change = [](Settings& s) { s.qsbRate = "2.5"; },
       .message = rate},
      {.name = "qsbRate empty", .change = [](Settings& s) { s.qsbRate = ""; }, .message = rate},
      {.name = "qrm above",
       .change = [](Settings& s) { s.qrm = 11; },
       .message = "\nError: qrm must be from 0 to 10 other stations (default 0, none).\n"},
      {.name = "qrn above",
       .change = [](Settings& s) { s.qrn = 601; },
       .message =
           "\nError: qrn must be from 0 to 600 static crashes a minute (default 0, none).\n"},
      {.name = "fist above",
       .change = [](Settings& s) { s.fist = 26; },
       .message = "\nError: fist must be from 0 to 25 percent (default 0, exact keying).\n"},
      {.name = "wpmSpread above",
       .change = [](Settings& s) { s.wpmSpread = 31; },
       .message =
           "\nError: wpmSpread must be from 0 to 30 percent of wpm (default 0, one speed).\n"},
      {.name = "band below 50 Hz",
       .change =
           [](Settings& s) {
             // Noise puts the band to use: 300 - 501 / 2 = 49.5 Hz, just under 50.
             s.snr = "0";
             s.tone = 300;
             s.bandwidth = 501;
           },
       .message = "\nError: the band of -bandwidth=501 Hz around -tone=300 Hz must lie between 50 "
                  "and 3800 Hz: narrow the band or move the tone.\n"},
      {.name = "band above 3800 Hz with static",
       .change =
           [](Settings& s) {
             // Static alone also puts the band to use: 3000 + 1602 / 2 = 3801 Hz, one past 3800.
             s.qrn = 10;
             s.tone = 3000;
             s.bandwidth = 1602;
           },
       .message = "\nError: the band of -bandwidth=1602 Hz around -tone=3000 Hz must lie between "
                  "50 and 3800 Hz: narrow the band or move the tone.\n"},
      {.name = "stations in a narrow band",
       .change =
           [](Settings& s) {
             // One short of the 150 Hz that a single station needs without a spread.
             s.qrm = 1;
             s.bandwidth = 149;
           },
       .message = "\nError: qrm needs a bandwidth of at least 150 Hz, to place other stations "
                  "beside the tone.\n"},
      {.name = "toneSpread above",
       .change = [](Settings& s) { s.toneSpread = 101; },
       .message = "\nError: toneSpread must be from 0 to 100 Hz (default 0, one tone).\n"},
      {.name = "toneSpread below 100 Hz",
       .change =
           [](Settings& s) {
             // No noise is on, so only the spread's own limit applies: 149 - 50 = 99 Hz, under
             // 100.
             s.tone = 149;
             s.toneSpread = 50;
           },
       .message = "\nError: with -toneSpread=50 the tones around -tone=149 Hz must lie between "
                  "100 and 3000 Hz: lower the spread or move the tone.\n"},
      {.name = "toneSpread above 3000 Hz",
       .change =
           [](Settings& s) {
             // 2921 + 80 = 3001 Hz, one past 3000.
             s.tone = 2921;
             s.toneSpread = 80;
           },
       .message = "\nError: with -toneSpread=80 the tones around -tone=2921 Hz must lie between "
                  "100 and 3000 Hz: lower the spread or move the tone.\n"},
      {.name = "toneSpread out of the filter",
       .change =
           [](Settings& s) {
             // A quarter of 199 Hz is 49.75, just under the spread of 50.
             s.snr = "6";
             s.bandwidth = 199;
             s.toneSpread = 50;
           },
       .message = "\nError: -toneSpread=50 Hz carries items out of the -bandwidth=199 Hz filter: "
                  "the spread may be at most a quarter of the bandwidth.\n"},
      {.name = "stations beside spread tones",
       .change =
           [](Settings& s) {
             // The quarter rule holds (209 / 4 = 52.25, above 20), so only the stations rule
             // fails: with a spread of 20 it asks for 210 Hz, not 150.
             s.qrm = 2;
             s.bandwidth = 209;
             s.toneSpread = 20;
           },
       .message = "\nError: qrm needs a bandwidth of at least 210 Hz, to place other stations "
                  "beside the tones of the spread.\n"},
  };
}

// Each case gets fresh defaults; conditionsOf must throw a Refusal with exit code 1, and returning
// normally is reported as a failure.
TEST(ConditionsOptions, RefusesWhatCannotBeHeard) {
  for (const RefusalCase& c : refusalTable()) {
    SCOPED_TRACE(c.name);
    Settings s = defaults();
    c.change(s);
    try {
      conditionsOf(s);
      ADD_FAILURE() << "accepted";
    } catch (const Refusal& refusal) {
      EXPECT_EQ(refusal.exitCode, 1);
      EXPECT_EQ(refusal.message, c.message);
    }
  }
}

// First the defaults, which are neither on air nor shaping; then every option at its accepted
// limit at once.
TEST(ConditionsOptions, EdgesOfTheRangesAreTaken) {
  Settings s = defaults();
  EXPECT_FALSE(conditionsOf(s).onAir());
  EXPECT_FALSE(conditionsOf(s).shapesKeying());
  s.snr = "-10";
  s.bandwidth = 100;
  s.qsb = 40;
  s.qsbRate = "0.05";
  s.qrn = 600;
  s.fist = 25;
  s.wpmSpread = 30;
  // With bandwidth 100 the band runs from 50 to 150 Hz, exactly at the lowest edge.
  s.tone = 100;
  const Conditions c = conditionsOf(s);
  ASSERT_TRUE(c.snrDb.has_value());
  EXPECT_EQ(*c.snrDb, -10);
  EXPECT_EQ(c.bandwidth, 100);
  EXPECT_EQ(c.fadeDepthDb, 40);
  EXPECT_EQ(c.fadeRateHz, 0.05);
  EXPECT_EQ(c.crashesPerMinute, 600);
  EXPECT_EQ(c.fistPercent, 25);
  EXPECT_EQ(c.wpmSpreadPercent, 30);
  EXPECT_TRUE(c.onAir());
  EXPECT_TRUE(c.shapesKeying());
  // A quarter of the band either side, down to the lowest tone.
  s.tone = 125;
  s.toneSpread = 25;
  EXPECT_EQ(conditionsOf(s).toneSpreadHz, 25);
  // The other upper limits, with ten stations in a 1500 Hz band around 800 Hz (50 to 1550 Hz).
  s.snr = "40";
  s.qsbRate = "2";
  s.qrm = 10;
  s.bandwidth = 1500;
  s.tone = 800;
  EXPECT_EQ(conditionsOf(s).stations, 10);
  // Spread at its upper limit: a quarter of 450 is 112.5, and 800 ± 100 Hz stays inside 100 to
  // 3000.
  s.bandwidth = 450;
  s.toneSpread = 100;
  EXPECT_EQ(conditionsOf(s).toneSpreadHz, 100);
  // Without a band a spread only has to stay audible.
  Settings spread = defaults();
  // 200 - 100 reaches the 100 Hz floor, and the spread is four times a quarter of the band, yet
  // nothing on air checks it against the band.
  spread.tone = 200;
  spread.toneSpread = 100;
  spread.bandwidth = 100;
  EXPECT_EQ(conditionsOf(spread).toneSpreadHz, 100);
  EXPECT_FALSE(conditionsOf(spread).onAir());
  EXPECT_TRUE(conditionsOf(spread).shapesKeying());
  // Without noise, static or stations the band is never used.
  Settings quiet = defaults();
  // A 3000 Hz band around 100 Hz would go far below 50 Hz, yet fading alone does not bring the
  // band check in.
  quiet.tone = 100;
  quiet.bandwidth = 3000;
  quiet.qsb = 10;
  EXPECT_EQ(conditionsOf(quiet).fadeDepthDb, 10);
}

// Four runs of one lesson: defaults, every condition set off, and the same on-air conditions
// twice. Stdout must match in all four. The off run's file must equal the default one, the two
// on-air files must equal each other, and they must differ from the default file.
TEST(ConditionsOptions, ChangeTheAudioNeverTheText) {
  TempDir dir;
  // The fixed seed keeps the practice text the same from run to run.
  const std::vector<std::string> lesson = {"-codeGroups", "-lesson=20", "-num=6", "-seed=42"};
  const auto run = [&](const std::string& audio, std::vector<std::string> extra) {
    std::vector<std::string> args = lesson;
    args.push_back("-audio=" + audio);
    args.insert(args.end(), extra.begin(), extra.end());
    return runInProcess(args, dir.path());
  };
  // Every kind of condition is on, so the whole on-air path is used.
  const std::vector<std::string> onAir = {"-snr=3",   "-qsb=10",       "-qrm=2",        "-qrn=30",
                                          "-fist=10", "-wpmSpread=10", "-toneSpread=30"};
  // Each condition at its off value, plus a bandwidth and qsbRate that differ from the defaults;
  // -snr= with an empty value must leave noise off, unlike the blank snr refused above.
  const std::vector<std::string> offAir = {"-snr=",         "-qsb=0",         "-qrm=0",
                                           "-qrn=0",        "-fist=0",        "-wpmSpread=0",
                                           "-toneSpread=0", "-bandwidth=300", "-qsbRate=1"};
  const Outcome clean = run("clean.wav", {});
  const Outcome zero = run("zero.wav", offAir);
  const Outcome noisy = run("noisy.wav", onAir);
  const Outcome again = run("again.wav", onAir);
  // Stdout carries the practice text, so matching clean.out shows that conditions never change the
  // text.
  for (const Outcome* o : {&clean, &zero, &noisy, &again}) {
    ASSERT_EQ(o->code, 0) << o->out;
    EXPECT_EQ(o->out, clean.out);
  }
  EXPECT_EQ(dir.read("zero.wav"), dir.read("clean.wav"));
  EXPECT_EQ(dir.read("again.wav"), dir.read("noisy.wav"));
  EXPECT_NE(dir.read("noisy.wav"), dir.read("clean.wav"));
}

}  // namespace
}  // namespace kc
