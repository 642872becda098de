#include "audio/decoderLive.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/decoder.h"
#include "core/refusal.h"

namespace kc {
namespace {

// The tone is looked for in a second of sound at a time: long enough for a
// keyed tone to stand clear of the noise around it, short enough that the
// learner's first characters wait little. A second without one is searched
// again with its later half, so keying that starts late in it is not lost.
constexpr double kSearchSeconds = 1.0;
// Until a first read has found the keying, the window is read this often;
// after it, at least this often besides the reads that the key going up
// calls for, so that a change of level or speed is caught.
constexpr double kSearchReadSeconds = 0.25;
constexpr double kReadAtLeastSeconds = 1.0;
// The first characters wait until the window holds this many marks: fewer
// are too few to tell dots from dashes and the keying from the noise.
constexpr size_t kLeastMarks = 6;
// Between reads the key is followed over this share of the dot.
constexpr double kFollowShare = 0.7;
// The sender's timing is learnt from this much sound before the newest; the
// window is cut back to it once it grows past kWindowSeconds.
constexpr double kKeptSeconds = 8;
constexpr double kWindowSeconds = 14;
// A character has ended once the gap after it reaches the split between
// gaps inside a character and gaps after one, and this share of a dot
// more, so that an edge the filter has not settled on yet is not taken
// for the end.
constexpr double kEndMarginDots = 0.3;
// A window whose key-down level stays below this share of the level the
// learner's keying reached holds noise only (the learner has stopped); the
// level seen is forgotten slowly, for a microphone moved further away.
constexpr double kQuietShare = 0.3;
constexpr double kLevelMemory = 0.998;

}  // namespace

LiveDecoder::LiveDecoder(int sampleRate)
    : sampleRate_(sampleRate), finder_(std::make_unique<ToneFinder>(sampleRate)) {}

LiveDecoder::~LiveDecoder() = default;

void LiveDecoder::searchTone(std::span<const float> samples) {
  const auto searchLength = static_cast<size_t>(kSearchSeconds * sampleRate_);
  for (size_t at = 0; at < samples.size() && !demodulator_;) {
    const size_t n = std::min(samples.size() - at, searchLength - searched_.size());
    const std::span<const float> part = samples.subspan(at, n);
    finder_->add(part);
    searched_.insert(searched_.end(), part.begin(), part.end());
    at += n;
    if (searched_.size() < searchLength) continue;
    try {
      toneHz_ = finder_->tone("the sound input");
    } catch (const Refusal&) {
      searched_.erase(searched_.begin(),
                      searched_.begin() + static_cast<std::ptrdiff_t>(searched_.size() / 2));
      finder_ = std::make_unique<ToneFinder>(sampleRate_);
      finder_->add(searched_);
      continue;
    }
    demodulator_ = std::make_unique<Demodulator>(toneHz_, sampleRate_);
    demodulator_->add(searched_);
    demodulator_->add(samples.subspan(at));
    searched_ = {};
    finder_.reset();
  }
}

std::string LiveDecoder::add(std::span<const float> samples) {
  if (demodulator_) {
    demodulator_->add(samples);
  } else {
    searchTone(samples);
    if (!demodulator_) return "";
  }
  const std::vector<std::complex<float>> values = demodulator_->take();
  window_.insert(window_.end(), values.begin(), values.end());
  follow(window_.size() - values.size());
  const double now = windowStart_ + static_cast<double>(window_.size()) / demodulator_->rate();
  const bool ended =
      (lastDown_ > readDown_ && now - lastDown_ >= endsAfter_) || now >= readAgainAt_;
  const double every = followDot_ > 0 ? kReadAtLeastSeconds : kSearchReadSeconds;
  if (!ended && now - lastRead_ < every) return "";
  lastRead_ = now;
  readDown_ = lastDown_;
  std::string text = readWindow(false);
  trimWindow();
  return text;
}

void LiveDecoder::follow(size_t from) {
  if (followDot_ <= 0) return;
  const double rate = demodulator_->rate();
  const auto length = std::max<size_t>(1, static_cast<size_t>(kFollowShare * followDot_ * rate));
  std::complex<float> sum = 0;
  const size_t first = from >= length ? from - length : 0;
  for (size_t i = first; i < from; ++i) sum += window_[i];
  for (size_t i = from; i < window_.size(); ++i) {
    sum += window_[i];
    if (i >= length) sum -= window_[i - length];
    if (std::abs(sum) / static_cast<float>(length) > middle_) {
      lastDown_ = windowStart_ + static_cast<double>(i + 1) / rate;
    }
  }
}

std::string LiveDecoder::finish() {
  if (!demodulator_) return "";
  const std::vector<std::complex<float>> values = demodulator_->take();
  window_.insert(window_.end(), values.begin(), values.end());
  return readWindow(true);
}

std::string LiveDecoder::readWindow(bool atEnd) {
  const double rate = demodulator_->rate();
  const double now = windowStart_ + static_cast<double>(window_.size()) / rate;
  const std::optional<Decoding> d = decodeKeying(window_, rate);
  if (!d || d->marks.empty()) return "";
  keyedLevel_ = std::max<double>(keyedLevel_ * kLevelMemory, d->keyedLevel);
  if (d->keyedLevel < kQuietShare * keyedLevel_) return "";
  readAgainAt_ = std::numeric_limits<double>::infinity();
  const LocalTiming& newest = d->timings.back();
  middle_ = (d->keyedLevel + d->quietLevel) / 2;
  followDot_ = newest.dot;
  endsAfter_ = newest.insideSplit + kEndMarginDots * newest.dot;
  if (!atEnd && !anyGiven_ && d->marks.size() < kLeastMarks) return "";
  std::string text;
  for (const DecodedCharacter& c : d->characters) {
    const LocalTiming& t = d->timings[c.lastMark];
    const double start = windowStart_ + d->marks[c.firstMark].start;
    const double end = windowStart_ + d->marks[c.lastMark].end;
    // Edges move a little as the window is read again: a character that
    // starts within half a dot of the last one given out is that one.
    if (anyGiven_ && start <= givenUntil_ + 0.5 * t.dot) continue;
    const bool ended = atEnd || c.lastMark + 1 < d->marks.size() ||
                       now - end >= t.insideSplit + kEndMarginDots * t.dot;
    if (!ended) {
      // Its gap has begun but not yet grown long enough: read again when
      // it will have, unless the key comes down first.
      if (end < now) readAgainAt_ = end + t.insideSplit + kEndMarginDots * t.dot;
      break;
    }
    // A window with no word gap of its own to learn from (a long word
    // filling it) goes by the split learnt last, in the sender's dots.
    if (std::isfinite(t.wordSplit)) wordDots_ = t.wordSplit / t.dot;
    if (anyGiven_ && (c.wordBefore || start - givenUntil_ >= wordDots_ * t.dot)) text += ' ';
    text += c.text;
    givenUntil_ = end;
    anyGiven_ = true;
  }
  return text;
}

void LiveDecoder::trimWindow() {
  const double rate = demodulator_->rate();
  const double now = windowStart_ + static_cast<double>(window_.size()) / rate;
  if (now - windowStart_ < kWindowSeconds) return;
  // Characters given out may be cut through; those still to come may not,
  // unless nothing was given out for a whole window (a carrier, or noise).
  double cut = now - kKeptSeconds;
  if (givenUntil_ < cut) cut = std::max(givenUntil_, now - kWindowSeconds);
  const auto drop = static_cast<size_t>(std::max(0.0, (cut - windowStart_) * rate));
  if (drop == 0) return;
  window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(drop));
  windowStart_ += static_cast<double>(drop) / rate;
}

}  // namespace kc
