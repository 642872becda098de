/*
 * Holds the clean-up pairs in one static table, built on the first call. Order matters because the
 * first key that starts at a position wins: "'s" comes before "'", so an apostrophe followed by s
 * becomes " is" rather than being deleted.
 */
#include "wordfile/cleanup.h"

namespace kc {

const std::vector<Replacer::Pair>& cleanupTable() {
  static const std::vector<Replacer::Pair> table = {
      {"x-ray", "xray"},  {"u-turn", "uturn"}, {"n't'", " not"},   {"i'll", "i will"},
      {"i'd", "i would"}, {"i'm", "i am"},     {"y've", "y have"}, {"u've", "u have"},
      {"i've", "i have"}, {"'s", " is"},       {"'d", " would"},   {"'re", " are"},
      {"!", ""},          {"#", ""},           {"$", ""},          {"%", ""},
      {"&", ""},          {"*", ""},           {"(", ""},          {")", ""},
      {"-", " "},         {"_", " "},          {"{", ""},          {"}", ""},
      {"`", ""},          {"'", ""},           {":", ""},          {";", ""},
      {"\"", ""},         {"|", ""},
  };
  return table;
}

}  // namespace kc
