/*
 * Drives outside Morse tools through the shell in scratch folders made by TempDir, and puts text
 * into a form that can be compared with their output. keyWithEbook2cw keys a text to MP3, reads it
 * with libsndfile into raw samples and has sox and multimon-ng decode them. keyWithCw feeds a text
 * to cw, with its waits shortened by a preloaded library, and gathers what it echoed and
 * complained about. decoderView rewrites tutor text the way multimon-ng prints it, and
 * squeezeBlanks leaves both sides single-spaced.
 */
#include "support/realTutors.h"

#include <sndfile.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "support/testRun.h"
#include "util/utf8.h"

namespace kc::testing {

namespace {

// Walks PATH directly; empty entries are skipped rather than meaning the current folder, and a
// name counts only where the file is executable.
bool onPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

// Raw 16-bit samples of a sound file at its own rate; sox here has no MP3
// reader of its own, libsndfile has one.
bool readSamples(const std::string& name, const std::string& raw, int& rate) {
  // Only mono files are taken; anything else returns false as if it could not be read.
  SF_INFO info{};
  SNDFILE* file = sf_open(name.c_str(), SFM_READ, &info);
  if (file == nullptr || info.channels != 1) {
    if (file != nullptr) sf_close(file);
    return false;
  }
  rate = info.samplerate;
  std::ofstream out(raw, std::ios::binary);
  std::vector<short> block(8192);
  sf_count_t n = 0;
  // sf_read_short converts the file's samples to 16-bit and returns how many it read, up to the
  // block size; they are written in host byte order.
  while ((n = sf_read_short(file, block.data(), static_cast<sf_count_t>(block.size()))) > 0)
    out.write(reinterpret_cast<const char*>(block.data()),
              n * static_cast<sf_count_t>(sizeof(short)));
  sf_close(file);
  return true;
}

// Keeps each line that contains start anywhere, each ending in a line feed.
std::string linesStartingWith(const std::string& text, std::string_view start) {
  std::istringstream lines(text);
  std::string line;
  std::string found;
  while (std::getline(lines, line))
    if (line.find(start) != std::string::npos) found += line + "\n";
  return found;
}

}  // namespace

std::string missingPrograms(std::string_view names) {
  std::istringstream list{std::string(names)};
  std::string name;
  std::string missing;
  // Names are split on white space, and each missing one is added after a single blank: two
  // missing names give "a b".
  while (list >> name)
    if (!onPath(name)) missing += (missing.empty() ? "" : " ") + name;
  return missing;
}

Ebook2cwRun keyWithEbook2cw(const std::string& text, int wpm) {
  TempDir dir;
  dir.write("practice.txt", text);
  const std::string d = dir.path();
  // HOME in the scratch folder: a learner's own ebook2cw.conf must not
  // change what the test hears.
  const std::string key = "cd " + d + " && HOME=" + d + " ebook2cw -u -c '' -w " +
                          std::to_string(wpm) + " -o practice practice.txt >log 2>&1";
  Ebook2cwRun result;
  const int keyed = std::system(key.c_str());
  result.log = dir.read("log");
  result.warnings = linesStartingWith(result.log, "Warning");
  int rate = 0;
  // A failed run, or an MP3 that is unreadable or not mono, ends here with a note in warnings and
  // decoded left empty.
  if (keyed != 0 || !readSamples(dir.file("practice.mp3"), dir.file("native.raw"), rate)) {
    result.warnings += "no MP3 from ebook2cw\n";
    return result;
  }
  // 1200 / wpm is the dot length in milliseconds at that speed (25 wpm gives 48, 7 gives 171 after
  // integer division); pad 0 1 adds a second of silence at the end.
  const std::string decode = "cd " + d + " && sox -t raw -r " + std::to_string(rate) +
                             " -e signed -b 16 -c 1 native.raw -t raw -r 22050 -e signed -b 16 "
                             "-c 1 cw.raw pad 0 1 && multimon-ng -q -a MORSE_CW -y -d " +
                             std::to_string(1200 / wpm) + " -t raw cw.raw >decoded 2>/dev/null";
  if (std::system(decode.c_str()) != 0) result.warnings += "sox or multimon-ng failed\n";
  result.decoded = squeezeBlanks(dir.read("decoded"));
  return result;
}

CwRun keyWithCw(const std::string& text) {
  TempDir dir;
  dir.write("practice.txt", text);
  const std::string d = dir.path();
  const std::string key = "cd " + d + " && LD_PRELOAD=" + KC_FAST_SLEEP +
                          " timeout 120 cw -s null -w 60 <practice.txt >echo 2>complaints";
  CwRun result;
  // A failure, including the 120-second timeout, is noted, but echo and complaints are still read.
  if (std::system(key.c_str()) != 0) result.complaints += "cw failed or timed out\n";
  result.echo = dir.read("echo");
  result.complaints += dir.read("complaints");
  return result;
}

std::string decoderView(std::string_view tutorText) {
  // multimon-ng names a prosign by the one it knows with the same code:
  // VE sounds as SN, VA as SK, DU as the hyphen.
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"<BT>", "="},    {"<AR>", "+"},    {"<AS>", "&"},    {"<DU>", "-"},       {"<SK>", "<SK>"},
      {"<VA>", "<SK>"}, {"<SN>", "<SN>"}, {"<VE>", "<SN>"}, {"<HH>", "<ERR_8>"}, {"<SOS>", "<SOS>"},
  };
  std::string out;
  size_t i = 0;
  while (i < tutorText.size()) {
    bool named = false;
    // At each position the prosign table is tried first, in order, and the first match wins.
    for (const auto& [written, name] : kNames) {
      if (tutorText.compare(i, written.size(), written) == 0) {
        out += name;
        i += written.size();
        named = true;
        break;
      }
    }
    if (named) continue;
    // "|S" and the digits after it become one blank, so "ab|S250cd" reads "AB CD".
    if (tutorText.compare(i, 2, "|S") == 0) {
      i += 2;
      while (i < tutorText.size() && std::isdigit(static_cast<unsigned char>(tutorText[i]))) ++i;
      out.push_back(' ');
      continue;
    }
    // Any other byte is upper-cased on its own.
    out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(tutorText[i++]))));
  }
  return squeezeBlanks(out);
}

// A blank is only written before a later non-blank once out holds something, so leading and
// trailing blanks vanish: "  a \n b  " gives "a b".
std::string squeezeBlanks(std::string_view text) {
  std::string out;
  bool blank = false;
  for (const char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out.push_back(' ');
    blank = false;
    out.push_back(c);
  }
  return out;
}

}  // namespace kc::testing
