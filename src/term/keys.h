// Keys as a session sees them, and the decoder that turns the bytes a
// terminal sends into keys: UTF-8 characters, and the escape sequences of
// the arrows, told apart from a lone Esc by what follows it in time.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace kc {

enum class KeyKind : uint8_t {
  kChar,  // a printable character, in Key::c
  kEnter,
  kSpace,
  kTab,
  kBackspace,
  kEscape,
  kUp,
  kDown,
  kInterrupt,   // Ctrl-C
  kEndOfInput,  // Ctrl-D, or the terminal closed
  kResize,
  kOther,  // a key the session has no use for
};

struct Key {
  KeyKind kind = KeyKind::kOther;
  char32_t c = 0;
  bool operator==(const Key&) const = default;
};

// Where a session's keys come from: the terminal, or a test's script.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // The next key, waiting at most the timeout; none when it passed first.
  virtual std::optional<Key> nextKey(std::chrono::milliseconds timeout) = 0;
};

// Bytes in, keys out. An escape byte starts a sequence only when the rest
// of it follows at once, as a terminal sends it; flush() after a quiet
// moment makes a pending lone escape the Esc key.
class KeyDecoder {
 public:
  void feed(char byte);
  // Ends what waits for more bytes: a lone escape becomes Esc, an unfinished
  // sequence or character is dropped.
  void flush();
  bool waiting() const { return !pending_.empty(); }
  std::optional<Key> take();

 private:
  void decodePending();
  std::string pending_;
  std::deque<Key> keys_;
};

// A one-line name of the key, for tests and traces ("A", "Enter", "Up").
std::string keyName(const Key& key);

}  // namespace kc
