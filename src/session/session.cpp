/*
 * Runs one live practice as a state machine: begin starts the introduction or the first sound,
 * onKey routes each key by state and style, and onTick, called by runSession after each wait,
 * moves on once the Player stops sounding. Echo plays item by item, marks each answer and replays
 * a wrong item once; copy plays the remaining items as one sound and keeps the typed text until
 * Enter after its end. Tab and speed changes restart the current sound through the Player. end
 * fills result_ once, and kOver makes later keys and ends do nothing.
 */
#include "session/session.h"

#include <algorithm>

#include "core/refusal.h"
#include "score/symbols.h"
#include "session/itemClock.h"
#include "util/utf8.h"

namespace kc {

namespace {

using std::chrono::milliseconds;

constexpr int64_t kMinSpeed = 5, kMaxSpeed = 100;
constexpr int kIntroRepeats = 5;
// Between the introduction and the first item: long enough that a learner
// (and a decoder) hears the first item as a sound of its own, not a sixth
// repeat run on after a character gap; at slow spacing, clearly longer
// than any gap inside the practice.
constexpr double kIntroPauseSeconds = 1.5;
constexpr double kIntroPauseWordGaps = 2;

// The symbols of a text as the scorer reads it; a text it cannot read
// (a lone "<", say) is compared character by character.
std::u32string symbolsOf(const std::string& text) {
  try {
    return toSymbols(text, "answer");
  } catch (const Refusal&) {
    return decodeUtf8(text);
  }
}

// Only ASCII a to z are raised; every other character passes through unchanged.
char32_t upper(char32_t c) { return c >= U'a' && c <= U'z' ? c - U'a' + U'A' : c; }

}  // namespace

Session::Session(SessionSetup setup, LiveSink& sink, const SessionClock& clock,
                 std::ostream& screen)
    : setup_(std::move(setup)), sink_(sink), player_(sink), clock_(clock), screen_(screen) {
  result_.wpm = setup_.wpm;
  result_.farnsworth = setup_.farnsworth;
  // Conditions go to the Player only when they sound or shape something; otherwise it keys plain
  // tones.
  if (setup_.conditions.onAir() || setup_.conditions.shapesKeying())
    player_.setConditions(setup_.conditions, setup_.seed);
  result_.planned = setup_.items.size();
  for (const std::string& item : setup_.items)
    result_.plannedChars += static_cast<int64_t>(symbolsOf(item).size());
}

Timing Session::timing() const {
  return morseTiming(static_cast<double>(result_.wpm), static_cast<double>(result_.farnsworth));
}

void Session::begin() {
  started_ = clock_.now();
  screen_ << (setup_.style == TrainStyle::kEcho ? "Echo" : "Copy") << ": " << setup_.items.size()
          << " items at " << result_.wpm << " wpm";
  if (result_.farnsworth < result_.wpm) screen_ << " (Farnsworth " << result_.farnsworth << ")";
  screen_ << ". Tab plays again, Up/Down change the speed, Esc ends.\n";
  if (!setup_.introduce.empty()) {
    screen_ << "New character: " << setup_.introduce << "\n";
    playIntro();
  } else if (setup_.style == TrainStyle::kEcho) {
    startItem(0);
  } else {
    startCopy(0);
  }
  screen_.flush();
}

void Session::playIntro() {
  state_ = State::kIntro;
  std::vector<std::string> repeats(kIntroRepeats, setup_.introduce);
  player_.start(joinItems(repeats), timing(), setup_.tone);
}

void Session::afterIntro() {
  // The larger of 1.5 s and two word gaps of seven spacing units each, so the pause grows at slow
  // effective speeds.
  const double pause = std::max(kIntroPauseSeconds, kIntroPauseWordGaps * 7 * timing().spacing);
  screen_ << "\n";
  if (setup_.style == TrainStyle::kEcho) return startItem(0, pause);
  startCopy(0, pause);
}

void Session::startItem(size_t index, double pauseSeconds) {
  // Running past the last item ends the session normally; this is how echo finishes, directly or
  // after a replay.
  if (index >= setup_.items.size()) return end(false);
  item_ = index;
  answer_.clear();
  keyTimes_.clear();
  soundEnded_.reset();
  state_ = State::kListening;
  player_.start(setup_.items[index], timing(), setup_.tone, pauseSeconds);
  drawPrompt();
}

void Session::drawPrompt() {
  if (state_ == State::kListening) {
    // Carriage return and erase-line redraw the prompt in place on the same terminal line.
    screen_ << "\r\x1b[K" << (item_ + 1) << "/" << setup_.items.size() << "> "
            << encodeUtf8(answer_);
  } else if (state_ == State::kCopying || state_ == State::kCopyDone) {
    screen_ << "\r\x1b[K"
            << (state_ == State::kCopyDone ? "The sound has ended: Enter scores. " : "Copying: ")
            << answer_.size() << " typed";
  }
  screen_.flush();
}

void Session::startCopy(size_t from, double pauseSeconds) {
  copyFrom_ = from;
  if (from >= setup_.items.size()) return end(false);
  // The copy sound holds only the items from `from` on, so copyEnds_ is relative to that sound and
  // itemsHeard adds copyFrom_ back.
  const std::vector<std::string> rest(setup_.items.begin() + static_cast<long>(from),
                                      setup_.items.end());
  copyEnds_ = itemEnds(rest);
  state_ = State::kCopying;
  player_.start(joinItems(rest), timing(), setup_.tone, pauseSeconds);
  drawPrompt();
}

size_t Session::itemsHeard() const {
  size_t heard = copyFrom_;
  // Counts items whose last tone the listener has already heard: with copyFrom_ 3 and two ends
  // passed it returns 5.
  while (heard - copyFrom_ < copyEnds_.size() &&
         sink_.heard() >= player_.sampleAt(copyEnds_[heard - copyFrom_]))
    ++heard;
  return heard;
}

milliseconds Session::patience() const {
  // While sound plays its end is looked for often; an idle session waits long.
  return player_.sounding() ? milliseconds(5) : milliseconds(100);
}

void Session::onTick() {
  if (player_.sounding()) return;
  switch (state_) {
    case State::kIntro:
      return afterIntro();
    case State::kListening:
      // The first silent tick stamps the end of the sound, the zero point for reaction times;
      // later ticks keep it.
      if (!soundEnded_) soundEnded_ = clock_.now();
      return;
    case State::kReplaying:
      // A replay of a wrong item moves on by itself once it has sounded.
      return startItem(item_ + 1);
    case State::kCopying:
      state_ = State::kCopyDone;
      return drawPrompt();
    default:
      return;
  }
}

void Session::onKey(const Key& key) {
  if (state_ == State::kOver) return;
  // In copy a trailing space counts as empty, so Ctrl-D ends after a finished word; echo needs a
  // truly empty answer.
  const bool emptyAnswer =
      answer_.empty() || (state_ != State::kListening && answer_.back() == U' ');
  if (key.kind == KeyKind::kEscape || key.kind == KeyKind::kInterrupt ||
      (key.kind == KeyKind::kEndOfInput && emptyAnswer))
    return end(true);
  if (key.kind == KeyKind::kTab) return replay();
  if (key.kind == KeyKind::kUp) return changeSpeed(1);
  if (key.kind == KeyKind::kDown) return changeSpeed(-1);
  if (key.kind == KeyKind::kResize) return drawPrompt();
  if (state_ == State::kIntro) {
    if (key.kind == KeyKind::kEnter || key.kind == KeyKind::kSpace) {
      player_.stop();
      // Stopping first makes onTick see silence and run afterIntro at once.
      onTick();
    }
    return;
  }
  if (setup_.style == TrainStyle::kEcho) return onEchoKey(key);
  onCopyKey(key);
}

void Session::onEchoKey(const Key& key) {
  if (state_ == State::kReplaying) {
    // The learner need not wait for the replay to end: Enter or Space goes
    // on, and typing starts the next item's answer.
    if (key.kind != KeyKind::kEnter && key.kind != KeyKind::kSpace && key.kind != KeyKind::kChar)
      return;
    startItem(item_ + 1);
    // A typed character goes on into the new item's answer; if startItem ended the session
    // instead, the state is no longer kListening and the key is dropped.
    if (key.kind != KeyKind::kChar || state_ != State::kListening) return;
  }
  switch (key.kind) {
    case KeyKind::kChar:
      answer_ += upper(key.c);
      keyTimes_.push_back(clock_.now());
      return drawPrompt();
    case KeyKind::kBackspace:
      if (!answer_.empty()) {
        answer_.pop_back();
        keyTimes_.pop_back();
      }
      return drawPrompt();
    case KeyKind::kSpace:
      if (answer_.empty()) return;
      return submitAnswer();
    case KeyKind::kEnter:
      return submitAnswer();
    default:
      return;
  }
}

void Session::submitAnswer() {
  const std::string& item = setup_.items[item_];
  const std::u32string key = symbolsOf(item);
  const std::u32string answer = symbolsOf(encodeUtf8(answer_));
  const std::string prompt =
      std::to_string(item_ + 1) + "/" + std::to_string(setup_.items.size()) + "  ";
  screen_ << "\r\x1b[K" << prompt << markAnswer(key, answer, setup_.colour, prompt.size());
  result_.keyItems.push_back(item);
  if (!result_.copy.empty()) result_.copy += ' ';
  result_.copy += encodeUtf8(answer_);
  // Typing only counts from the end of the sound: a key during it is 0.
  const milliseconds end = soundEnded_.value_or(clock_.now());
  milliseconds previous = end;
  // Reactions are kept only for right positions and only when the scorer's symbol count equals the
  // typed count, so a prosign cannot shift positions. Keys during the sound clamp to its end:
  // sound ending at 1000 ms, keys at 900 and 1300 give 0 and 300; previous moves on even past
  // wrong characters.
  for (size_t i = 0; i < keyTimes_.size() && i < answer.size(); ++i) {
    const milliseconds at = std::max(keyTimes_[i], end);
    if (i < key.size() && key[i] == answer[i] && answer.size() == answer_.size())
      result_.reactionsMs.push_back({key[i], (at - previous).count()});
    previous = at;
  }
  // A right answer goes straight on; a wrong one replays the item once, without a pause, in
  // kReplaying.
  if (key == answer) return startItem(item_ + 1);
  state_ = State::kReplaying;
  player_.start(item, timing(), setup_.tone);
  screen_.flush();
}

void Session::onCopyKey(const Key& key) {
  switch (key.kind) {
    case KeyKind::kChar:
      answer_ += upper(key.c);
      return drawPrompt();
    case KeyKind::kSpace:
      // Spaces never lead and never double, so the copy separates items by single spaces.
      if (!answer_.empty() && answer_.back() != U' ') answer_ += U' ';
      return drawPrompt();
    case KeyKind::kEnter:
      if (state_ == State::kCopyDone) return end(false);
      if (!answer_.empty() && answer_.back() != U' ') answer_ += U' ';
      return drawPrompt();
    case KeyKind::kBackspace:
      if (!answer_.empty()) answer_.pop_back();
      return drawPrompt();
    default:
      return;
  }
}

void Session::replay() {
  switch (state_) {
    case State::kIntro:
      return playIntro();
    case State::kListening:
    case State::kReplaying:
      soundEnded_.reset();
      return player_.start(setup_.items[item_], timing(), setup_.tone);
    case State::kCopying:
    case State::kCopyDone:
      // Restarts from the item being heard; the clamp makes a replay after everything was heard
      // restart the last item.
      return startCopy(std::min(itemsHeard(), setup_.items.size() - 1));
    default:
      return;
  }
}

void Session::changeSpeed(int64_t by) {
  const int64_t wpm = std::clamp(result_.wpm + by, kMinSpeed, kMaxSpeed);
  if (wpm == result_.wpm) return;
  // The effective speed keeps its distance below, but never exceeds the new speed.
  result_.farnsworth = std::clamp(result_.farnsworth + (wpm - result_.wpm), kMinSpeed, wpm);
  result_.wpm = wpm;
  screen_ << "\r\x1b[KSpeed " << result_.wpm << " wpm";
  if (result_.farnsworth < result_.wpm) screen_ << " (Farnsworth " << result_.farnsworth << ")";
  screen_ << "\n";
  // The copy goes on from the item being heard, at the new speed.
  if (state_ == State::kCopying) return startCopy(itemsHeard());
  drawPrompt();
}

void Session::stop() { end(true); }

void Session::end(bool early) {
  if (state_ == State::kOver) return;
  // Counted before the sound is cut: what was silenced was never heard.
  const size_t heard = early ? std::min(itemsHeard(), setup_.items.size()) : setup_.items.size();
  player_.stop();
  // Copy results are set only here; a copy ended during the introduction keeps keyItems and copy
  // empty.
  if (setup_.style == TrainStyle::kCopy && state_ != State::kIntro) {
    result_.keyItems.assign(setup_.items.begin(), setup_.items.begin() + static_cast<long>(heard));
    std::string copy = encodeUtf8(answer_);
    while (!copy.empty() && copy.back() == ' ') copy.pop_back();
    result_.copy = copy;
  }
  result_.endedEarly = early;
  ended_ = clock_.now();
  state_ = State::kOver;
  screen_ << "\r\x1b[K";
  screen_.flush();
}

SessionResult Session::result() const {
  SessionResult r = result_;
  r.duration = ended_ - started_;
  return r;
}

SessionResult runSession(Session& session, Keyboard& keys, const std::function<int()>& ending) {
  session.begin();
  while (!session.over()) {
    session.pump();
    // The signal is checked on every turn of the loop, so a session stops within one patience wait
    // of it.
    if (ending() != 0) {
      session.stop();
      break;
    }
    if (const std::optional<Key> key = keys.nextKey(session.patience())) session.onKey(*key);
    // A key that ended the session must not be followed by a tick on the finished state.
    if (!session.over()) session.onTick();
  }
  return session.result();
}

}  // namespace kc
