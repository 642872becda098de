// The key decoder against the bytes terminals send: characters one at a
// time, UTF-8 whole, the arrows in both of their forms, and Esc told apart
// from the start of a sequence only by what follows it.
#include "term/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kc {
namespace {

// Feeds the bytes, flushing where a "|" stands (a quiet moment), and names
// the keys that came out.
std::string decode(const std::string& bytes) {
  KeyDecoder decoder;
  std::string names;
  auto drain = [&] {
    while (auto key = decoder.take()) names += (names.empty() ? "" : " ") + keyName(*key);
  };
  for (const char b : bytes) {
    if (b == '|') {
      decoder.flush();
    } else {
      decoder.feed(b);
    }
    drain();
  }
  return names;
}

TEST(KeyDecoder, BytesBecomeKeys) {
  struct Row {
    const char* name;
    std::string bytes;
    std::string keys;
  };
  const Row rows[] = {
      {.name = "letters and digits", .bytes = "aZ5", .keys = "a Z 5"},
      {.name = "enter as CR or LF", .bytes = "\r\n", .keys = "Enter Enter"},
      {.name = "space, tab, both backspaces",
       .bytes = " \t\x7f\x08",
       .keys = "Space Tab Backspace Backspace"},
      {.name = "ctrl-c and ctrl-d", .bytes = "\x03\x04", .keys = "Ctrl-C Ctrl-D"},
      {.name = "arrows, normal mode", .bytes = "\x1b[A\x1b[B", .keys = "Up Down"},
      {.name = "arrows, application mode", .bytes = "\x1bOA\x1bOB", .keys = "Up Down"},
      {.name = "other sequences are one key",
       .bytes = "\x1b[1;5C\x1b[3~x",
       .keys = "Other Other x"},
      {.name = "a lone escape waits for the quiet moment", .bytes = "\x1b|a", .keys = "Esc a"},
      {.name = "escape then a letter is esc and the letter", .bytes = "\x1bq", .keys = "Esc q"},
      {.name = "two escapes", .bytes = "\x1b\x1b|", .keys = "Esc Esc"},
      {.name = "UTF-8 whole", .bytes = "\xc3\x98\xe2\x82\xac", .keys = "\xc3\x98 \xe2\x82\xac"},
      {.name = "a cut sequence is dropped at the quiet moment", .bytes = "\x1b[1|a", .keys = "a"},
      {.name = "a stray continuation byte is dropped",
       .bytes = "\x80"
                "b",
       .keys = "b"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(decode(row.bytes), row.keys);
  }
}

TEST(KeyDecoder, EscapeIsHeldUntilItIsKnown) {
  KeyDecoder decoder;
  decoder.feed('\x1b');
  EXPECT_TRUE(decoder.waiting());
  EXPECT_EQ(decoder.take(), std::nullopt);
  decoder.feed('[');
  EXPECT_EQ(decoder.take(), std::nullopt);
  decoder.feed('A');
  EXPECT_EQ(decoder.take(), (Key{KeyKind::kUp}));
  EXPECT_FALSE(decoder.waiting());
}

}  // namespace
}  // namespace kc
