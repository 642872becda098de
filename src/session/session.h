// A live practice session as a state machine: it reacts to keys and to the
// ticks of its loop, plays through a Player, reads the time from an
// injected clock and draws on the stream it is handed, so that a test runs
// a whole session with a fake clock, a collecting sink and scripted keys.
//
// echo: each item is played; the learner types it and presses Enter or
// Space; the answer is marked at once, a wrong one with the right text
// beside it, and a wrong item is played once more before the next.
// copy: the items play without pause; the learner types along on a hidden
// line and presses Enter once the sound has ended.
// A new character is played five times first, then a pause of at least
// 1.5 s and two word gaps sets the introduction apart from the first item.
// Both: Tab plays the item again, Up/Down change the character speed by
// 1 wpm, Esc and Ctrl-C end the session, Ctrl-D ends it at an empty answer.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "audio/liveSink.h"
#include "session/clock.h"
#include "session/player.h"
#include "term/keys.h"

namespace kc {

enum class TrainStyle { kEcho, kCopy };

struct SessionSetup {
  TrainStyle style = TrainStyle::kEcho;
  std::vector<std::string> items;  // written form: prosigns in brackets
  int64_t wpm = 20;
  int64_t farnsworth = 20;  // effective speed, at most wpm
  double tone = 600;
  std::string introduce = "";  // a new character to play five times first; empty for none
  bool colour = false;         // ANSI colours for the marks; else marks under the answer
  // Band conditions for every sound (see Player::setConditions): in echo
  // the noise stops while the learner types, so silence says "your turn".
  Conditions conditions{};
  uint64_t seed = 0;  // of the conditions' random choices
};

struct SessionResult {
  std::vector<std::string> keyItems;  // the items the learner heard whole and answered
  std::string copy;                   // the learner's copy, items separated by spaces
  // Per character typed right (echo): how long after the sound ended (the
  // first) or after the character before it (the others) it was typed.
  std::vector<std::pair<char32_t, int64_t>> reactionsMs;
  int64_t wpm = 0, farnsworth = 0;  // at the end
  std::chrono::milliseconds duration{0};
  bool endedEarly = false;
  size_t planned = 0;        // the items the session was to play
  int64_t plannedChars = 0;  // the characters in them
};

class Session {
 public:
  Session(SessionSetup setup, LiveSink& sink, const SessionClock& clock, std::ostream& screen);

  void begin();
  void onKey(const Key& key);
  // Looks at the sound: an item that has ended, a session played through.
  void onTick();
  // Ends the session where it stands (a signal, the terminal gone).
  void stop();
  bool over() const { return state_ == State::kOver; }
  // How long the loop may wait for a key before the next tick.
  std::chrono::milliseconds patience() const;
  SessionResult result() const;
  void pump() { player_.pump(); }

 private:
  enum class State { kIntro, kListening, kReplaying, kCopying, kCopyDone, kOver };

  Timing timing() const;
  void playIntro();
  void startItem(size_t index, double pauseSeconds = 0);
  void submitAnswer();
  void startCopy(size_t from, double pauseSeconds = 0);
  void afterIntro();
  size_t itemsHeard() const;
  void changeSpeed(int64_t by);
  void replay();
  void end(bool early);
  void drawPrompt();
  void onEchoKey(const Key& key);
  void onCopyKey(const Key& key);

  SessionSetup setup_;
  LiveSink& sink_;
  Player player_;
  const SessionClock& clock_;
  std::ostream& screen_;
  State state_ = State::kIntro;
  std::chrono::milliseconds started_{0}, ended_{0};
  size_t item_ = 0;
  std::u32string answer_;
  std::vector<std::chrono::milliseconds> keyTimes_;
  std::optional<std::chrono::milliseconds> soundEnded_;
  size_t copyFrom_ = 0;  // the first item of the copy's current sound
  std::vector<KeyClock> copyEnds_;
  SessionResult result_;
};

// Runs the session to its end: keys from the keyboard, ticks between them.
// ending, when it returns non-zero, stops the session (a signal came).
SessionResult runSession(Session& session, Keyboard& keys, const std::function<int()>& ending);

// The marks for an echo answer against its item: each character of the
// answer right or wrong, a "_" for each one missing. In colour, green and
// red; without, the answer and a line with "^" under each wrong character.
// A wrong answer gets the right text beside it; the line of marks starts
// `indent` columns in, under an answer drawn after a prompt that wide.
// Ends with a line feed.
std::string markAnswer(std::u32string_view item, std::u32string_view answer, bool colour,
                       size_t indent = 0);

}  // namespace kc
