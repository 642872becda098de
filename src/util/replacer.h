// A left-to-right multi-pattern replacer: at each position the first entry
// (in table order) whose key starts there is replaced and the scan goes on
// behind it, so replacements never overlap and are never examined again.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kc {

class Replacer {
 public:
  using Pair = std::pair<std::string_view, std::string_view>;
  explicit Replacer(std::vector<Pair> pairs);

  std::string apply(std::string_view text) const;
  // Appends the replaced text to out; avoids a temporary for hot loops.
  void applyTo(std::string_view text, std::string& out) const;

 private:
  std::vector<Pair> pairs_;
  // Entries indexed by the first byte of their key, in table order.
  std::array<std::vector<unsigned short>, 256> byFirstByte_;
};

}  // namespace kc
