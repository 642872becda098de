// Renders a text file as Morse audio with the program's audio module, for
// the audio benchmark: audio_render TEXT OUT wpm effective tone.
#include <fstream>
#include <iostream>
#include <sstream>

#include "audio/soundFile.h"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: audio_render TEXT OUT WPM EFFECTIVE TONE\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  std::stringstream text;
  text << in.rdbuf();
  kc::AudioSettings settings;
  settings.wpm = std::stod(argv[3]);
  settings.effectiveWpm = std::stod(argv[4]);
  settings.frequency = std::stod(argv[5]);
  try {
    kc::writeMorseAudio(argv[2], text.str(), settings);
  } catch (const kc::AudioError& error) {
    std::cerr << error.message;
    return 1;
  }
  return 0;
}
