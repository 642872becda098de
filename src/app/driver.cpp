#include "app/driver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <ostream>

#include "app/liveRun.h"
#include "app/modeTable.h"
#include "app/scoreCommands.h"
#include "app/setUp.h"
#include "app/setupChecks.h"
#include "audio/conditionsOptions.h"
#include "audio/morseCode.h"
#include "audio/soundFile.h"
#include "audio/timing.h"
#include "core/refusal.h"
#include "modes/callSign.h"
#include "output/output.h"
#include "output/practiceLength.h"
#include "output/progressBar.h"
#include "output/tutor.h"
#include "prosigns/prosign.h"
#include "util/quote.h"
#include "util/utf8.h"

namespace kc {

namespace {

// The audio keys the text as the learner reads it (shownText): prosign
// codes are written out even where the text file keeps them, and sending
// practice keys its "(" as the bracket it shows. A character with no code
// ends the run before the audio file, the screen or the text file get
// anything. A tutor's refusal of a character comes before any file is
// written, the audio included.
void checkTutorCanKey(Run& run, const std::string& shown) {
  const TutorProfile* tutor = findTutor(run.settings.tutor);
  if (tutor == nullptr) return;
  if (const std::vector<std::string> chars = unkeyable(*tutor, shown); !chars.empty())
    refuse(kExitFormat, unkeyableMessage(*tutor, chars));
}

// The audio, complete but not yet in its file's place; none without
// -audio, and none when the text has nothing to key, so that the old file
// stays. What the sound card will play is checked here too, before any
// file is written.
std::optional<PendingFile> prepareAudio(Run& run, const std::string& text) {
  const Settings& s = run.settings;
  if (s.audio.empty() && !s.play) return std::nullopt;
  const std::string shown = shownText(s, text);
  checkTutorCanKey(run, shown);
  const TextSource source = s.send.empty() ? TextSource::kListsAndFiles : TextSource::kSendString;
  if (const std::string refusal = unkeyableMessage(shown, source); !refusal.empty())
    refuse(kExitFailure, refusal);
  if (s.audio.empty()) return std::nullopt;
  AudioSettings settings;
  settings.wpm = static_cast<double>(s.wpm);
  settings.effectiveWpm = static_cast<double>(s.farnsworth > 0 ? s.farnsworth : s.wpm);
  settings.frequency = static_cast<double>(s.tone);
  settings.conditions = conditionsOf(s);
  settings.conditions.callSign = makeCallSign;
  settings.seed = run.runSeed;
  std::optional<PendingFile> audio =
      prepareMorseAudio(s.audio, shown, settings, progressBar(run.console));
  if (!audio)
    run.console.err << "Note: the practice text has nothing to key, so no audio was written; <"
                    << s.audio << "> is left as it was.\n";
  return audio;
}

}  // namespace

int runProgram(Run& run, const std::vector<std::string>& argv) {
  std::optional<OutputFile> output = setUp(run, argv);
  if (listDevicesIfAsked(run)) return kExitOk;
  const ModeRow& mode = chosenMode(run.settings);
  // Scoring and the history print reports, not practice text.
  if (mode.when == ModeStage::kReport) return mode.report(run);
  if (mode.when == ModeStage::kInteractive) return mode.session(run);
  run.console.err << "seed " << run.runSeed << "\n";
  run.console.err.flush();
  std::string text = mode.generate(run.settings, run.lists, run.random, run.console);
  if (run.settings.minutes > 0) text = cutToMinutes(text, run.settings, run.console.err);
  std::optional<PendingFile> audio = prepareAudio(run, text);
  // The sound card is opened before anything is written, so a run without
  // one leaves no file and no record behind.
  std::optional<LivePlayback> live;
  if (run.settings.play) live.emplace(run);
  const bool shown = live && live->showsText();
  const int code =
      shown ? live->play(text)
            : printStrBuf(run.settings, run.console, output ? &output->stream() : nullptr, text);
  const int closed = output ? output->commit(run.console) : kExitOk;
  if (code != kExitOk || closed != kExitOk) return code != kExitOk ? code : closed;
  // Only a run whose text got through replaces the audio file: a failed
  // one leaves the old audio as it leaves the old text.
  if (audio && !audio->commit()) {
    const std::string error = systemError();
    refuse(kExitWrite, audioWriteFailure(run.settings.audio, error + "."));
  }
  if (live && !shown)
    if (const int stopped = live->play(text); stopped != kExitOk) return stopped;
  recordPracticeRun(run, text);
  return kExitOk;
}

namespace {

int printedRefusal(Console& console, const Refusal& refusal) {
  console.msg() << refusal.message;
  console.out.flush();
  console.msg().flush();
  console.err.flush();
  return refusal.exitCode;
}

}  // namespace

int exitCodeOfRun(Console& console, const std::function<int()>& body) {
  try {
    return body();
  } catch (const Refusal& refusal) {
    return printedRefusal(console, refusal);
  } catch (const std::exception& error) {
    // A fault no refusal foresaw (memory, a thread that could not start)
    // still ends with a message and a code, not an abort; files being
    // written are pending and are removed as the stack unwinds.
    return printedRefusal(console, {kExitInternal, unexpectedFaultMessage(error.what())});
  } catch (...) {
    return printedRefusal(console, {kExitInternal, unexpectedFaultMessage("unknown fault")});
  }
}

int runToExitCode(Run& run, const std::vector<std::string>& argv) {
  return exitCodeOfRun(run.console, [&] { return runProgram(run, argv); });
}

std::string unexpectedFaultMessage(std::string_view what) {
  return fillIn("\nError: the run stopped on an unexpected fault: %s.\n", {what});
}

}  // namespace kc
