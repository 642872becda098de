/*
 * Decodes the bytes a terminal sends into keys. feed appends each byte to a pending buffer and
 * decodes as much of it as is complete, queueing keys that take hands out in order. Bytes of an
 * unfinished escape sequence or UTF-8 character stay pending until more arrive or flush ends them.
 * keyName gives the printable name used in tests and traces.
 */
#include "term/keys.h"

#include "util/utf8.h"

namespace kc {

namespace {

constexpr char kEsc = '\x1b';

// Sequences end with a byte from '@' to '~' after "ESC [" or "ESC O" and
// any parameters; the arrows are "A" and "B" in either form.
bool sequenceEnds(char c) { return c >= '@' && c <= '~'; }

Key controlKey(unsigned char b) {
  switch (b) {
    case '\r':
    case '\n':
      // Either line-end byte counts as Enter.
      return {KeyKind::kEnter};
    case '\t':
      return {KeyKind::kTab};
    case 0x7f:
    // DEL and BS both count as Backspace.
    case 0x08:
      return {KeyKind::kBackspace};
    case 0x03:
      return {KeyKind::kInterrupt};
    case 0x04:
      return {KeyKind::kEndOfInput};
    // Space is routed here with the control bytes, so it becomes its own key rather than a
    // character.
    case ' ':
      return {KeyKind::kSpace};
    default:
      return {KeyKind::kOther};
  }
}

// Bytes a UTF-8 sequence starting with b takes; 0 for a byte that cannot start one.
size_t utf8Length(unsigned char b) {
  if (b < 0x80) return 1;
  // 0x80 to 0xC1 give 0: continuation bytes and the two lead bytes of overlong forms. So do bytes
  // from 0xF5 up.
  if (b >= 0xc2 && b < 0xe0) return 2;
  if (b >= 0xe0 && b < 0xf0) return 3;
  if (b >= 0xf0 && b < 0xf5) return 4;
  return 0;
}

}  // namespace

void KeyDecoder::feed(char byte) {
  pending_.push_back(byte);
  decodePending();
}

void KeyDecoder::decodePending() {
  while (!pending_.empty()) {
    const auto first = static_cast<unsigned char>(pending_[0]);
    if (first == kEsc) {
      // Nothing can be decided until the next byte or a flush.
      if (pending_.size() == 1) return;  // Esc, or a sequence still coming
      if (pending_[1] != '[' && pending_[1] != 'O') {
        // Alt and a key: the escape is Esc on its own.
        keys_.push_back({KeyKind::kEscape});
        pending_.erase(0, 1);
        continue;
      }
      // Parameter bytes are skipped up to the final byte: ESC [ 1 ; 5 A ends at A and gives Up.
      size_t end = 2;
      while (end < pending_.size() && !sequenceEnds(pending_[end])) ++end;
      if (end == pending_.size()) return;
      const char last = pending_[end];
      keys_.push_back({last == 'A'   ? KeyKind::kUp
                       : last == 'B' ? KeyKind::kDown
                                     : KeyKind::kOther});
      pending_.erase(0, end + 1);
      continue;
    }
    if (first < 0x20 || first == 0x7f || first == ' ') {
      keys_.push_back(controlKey(first));
      pending_.erase(0, 1);
      continue;
    }
    const size_t length = utf8Length(first);
    if (length == 0) {
      // A byte that cannot start a character is dropped on its own, and decoding goes on with the
      // next byte.
      pending_.erase(0, 1);
      continue;
    }
    // A character still missing bytes waits for them.
    if (pending_.size() < length) return;
    size_t at = 0;
    const char32_t c = decodeUtf8At(pending_.substr(0, length), at);
    keys_.push_back({KeyKind::kChar, c});
    pending_.erase(0, length);
  }
}

void KeyDecoder::flush() {
  // Only a lone escape becomes a key; any other unfinished bytes are dropped.
  if (pending_.size() == 1 && pending_[0] == kEsc) keys_.push_back({KeyKind::kEscape});
  pending_.clear();
}

std::optional<Key> KeyDecoder::take() {
  if (keys_.empty()) return std::nullopt;
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

std::string keyName(const Key& key) {
  switch (key.kind) {
    case KeyKind::kChar:
      return encodeUtf8(std::u32string(1, key.c));
    case KeyKind::kEnter:
      return "Enter";
    case KeyKind::kSpace:
      return "Space";
    case KeyKind::kTab:
      return "Tab";
    case KeyKind::kBackspace:
      return "Backspace";
    case KeyKind::kEscape:
      return "Esc";
    case KeyKind::kUp:
      return "Up";
    case KeyKind::kDown:
      return "Down";
    case KeyKind::kInterrupt:
      return "Ctrl-C";
    case KeyKind::kEndOfInput:
      return "Ctrl-D";
    case KeyKind::kResize:
      return "Resize";
    case KeyKind::kOther:
      break;
  }
  return "Other";
}

}  // namespace kc
