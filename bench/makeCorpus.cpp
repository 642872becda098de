// Writes a benchmark corpus for word and text practice, the same bytes for
// the same arguments on every machine (its own generator, no library
// distributions):
//   vocabulary  dictionary words and their capitalised, punctuated, quoted,
//               numbered, hyphenated and possessive forms, 700,000 distinct
//               tokens drawn by a Zipf law of exponent 1, as in books and dumps
//   distinct    made-up words, nearly every token new
//   none        tokens that no practice list takes: each holds a character
//               outside every list, or is longer than any length asked for
// Usage: makeCorpus KIND BYTES SEED WORDLIST... > corpus.txt
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

constexpr size_t kVocabulary = 700000;

// splitmix64: small, fast, and fixed by its definition.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n).
  uint64_t below(uint64_t n) { return next() % n; }
  // Uniform in [0, 1).
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

 private:
  uint64_t state_;
};

std::string capitalised(std::string w) {
  if (!w.empty() && w[0] >= 'a' && w[0] <= 'z') w[0] = static_cast<char>(w[0] - 'a' + 'A');
  return w;
}

std::string upper(std::string w) {
  for (char& c : w)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return w;
}

// One form of a dictionary word, with the shares real English text has
// roughly: mostly plain, then capitalised, then with punctuation.
std::string formOf(const std::string& w, const std::string& other, Random& r) {
  static const char* const kMarks[] = {"?", "!", ";", ":"};
  static const char* const kOpen[] = {"\"", "(", "'", "\""};
  static const char* const kClose[] = {"\"", ")", "'", ","};
  const uint64_t p = r.below(100);
  if (p < 55) return w;
  if (p < 70) return capitalised(w);
  if (p < 78) return w + ",";
  if (p < 84) return w + ".";
  if (p < 86) return upper(w);
  if (p < 89) return w + kMarks[r.below(4)];
  if (p < 92) {
    const uint64_t k = r.below(4);
    return kOpen[k] + w + kClose[k];
  }
  if (p < 96) {
    switch (r.below(4)) {
      case 0:
        return w + std::to_string(r.below(1000));
      case 1:
        return std::to_string(r.below(1000000));
      case 2:
        return std::to_string(r.below(100)) + "." + std::to_string(r.below(100));
      default:
        return std::to_string(1500 + r.below(600));
    }
  }
  if (p < 98) return w + "-" + other;
  return w + (r.below(2) == 0 ? "'s" : "n't");
}

std::vector<std::string> readWords(int argc, char** argv) {
  std::vector<std::string> words;
  for (int i = 4; i < argc; ++i) {
    std::ifstream in(argv[i]);
    if (!in) {
      std::cerr << "makeCorpus: cannot read " << argv[i] << "\n";
      std::exit(1);
    }
    std::string line;
    while (std::getline(in, line))
      if (!line.empty()) words.push_back(line);
  }
  // Sorted and unique first, so the order the lists come in changes nothing.
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  return words;
}

// Writes tokens from `next` until `bytes` are written: lines of about
// twelve tokens.
template <typename Next>
void writeTokens(uint64_t bytes, Random& r, Next next) {
  std::string out;
  out.reserve(bytes + 256);
  while (out.size() < bytes) {
    const uint64_t perLine = 6 + r.below(13);
    for (uint64_t k = 0; k < perLine && out.size() < bytes; ++k) {
      if (k > 0) out.push_back(' ');
      out += next();
    }
    out.push_back('\n');
  }
  out.resize(bytes);
  if (bytes > 0) out.back() = '\n';
  std::fwrite(out.data(), 1, out.size(), stdout);
}

void vocabulary(uint64_t bytes, Random& r, std::vector<std::string> words) {
  if (words.empty()) {
    std::cerr << "makeCorpus: the word lists are empty\n";
    std::exit(1);
  }
  for (size_t i = words.size() - 1; i > 0; --i) std::swap(words[i], words[r.below(i + 1)]);
  // Rank order: the forms as they come, each base word in turn, so that
  // the common tokens are spread over the dictionary.
  std::vector<std::string> vocab;
  vocab.reserve(kVocabulary);
  std::unordered_set<std::string> seen;
  for (size_t i = 0; vocab.size() < kVocabulary; ++i) {
    const std::string& w = words[i % words.size()];
    std::string form = formOf(w, words[r.below(words.size())], r);
    if (seen.insert(form).second) vocab.push_back(std::move(form));
  }
  // Zipf, exponent 1: rank k drawn with weight 1/k.
  std::vector<double> cumulative(vocab.size());
  double sum = 0;
  for (size_t k = 0; k < vocab.size(); ++k) cumulative[k] = sum += 1.0 / static_cast<double>(k + 1);
  writeTokens(bytes, r, [&]() -> const std::string& {
    const double u = r.unit() * sum;
    const auto at = std::upper_bound(cumulative.begin(), cumulative.end(), u) - cumulative.begin();
    return vocab[std::min(static_cast<size_t>(at), vocab.size() - 1)];
  });
}

std::string madeUpWord(Random& r, size_t length) {
  std::string w;
  for (size_t i = 0; i < length; ++i) w.push_back(static_cast<char>('a' + r.below(26)));
  return w;
}

void distinct(uint64_t bytes, Random& r) {
  std::string token;
  writeTokens(bytes, r, [&]() -> const std::string& {
    token = madeUpWord(r, 2 + r.below(9));
    const uint64_t p = r.below(10);
    if (p < 2) token = capitalised(token);
    if (p == 2) token += ",";
    if (p == 3) token += ".";
    return token;
  });
}

void none(uint64_t bytes, Random& r) {
  // Characters no list holds: not letters, digits or the lesson marks, and
  // not removed by the clean-up.
  static const char* const kForeign[] = {"@",        "~",        "+",        "[",  "]",
                                         "\xC3\xA9", "\xC3\xBC", "\xD0\xB6", "\\", "\xE2\x82\xAC"};
  std::string token;
  writeTokens(bytes, r, [&]() -> const std::string& {
    if (r.below(10) < 3) {
      token = madeUpWord(r, 6 + r.below(8));  // longer than 1:5 allows
      return token;
    }
    token = madeUpWord(r, 1 + r.below(4));
    token.insert(r.below(token.size() + 1), kForeign[r.below(std::size(kForeign))]);
    return token;
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: makeCorpus vocabulary|distinct|none BYTES SEED [WORDLIST...]\n";
    return 1;
  }
  const std::string kind = argv[1];
  const uint64_t bytes = std::strtoull(argv[2], nullptr, 10);
  Random r(std::strtoull(argv[3], nullptr, 10));
  if (kind == "vocabulary") {
    vocabulary(bytes, r, readWords(argc, argv));
  } else if (kind == "distinct") {
    distinct(bytes, r);
  } else if (kind == "none") {
    none(bytes, r);
  } else {
    std::cerr << "makeCorpus: unknown kind " << kind << "\n";
    return 1;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
