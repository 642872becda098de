// A change of the working folder that lasts for one scope: the previous
// folder comes back on leaving it, also when a failed assertion returns
// early, so later tests never run in a removed temporary folder.
#pragma once

#include <filesystem>

namespace kc::testing {

class ChangeDir {
 public:
  explicit ChangeDir(const std::filesystem::path& dir)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~ChangeDir() { std::filesystem::current_path(previous_); }
  ChangeDir(const ChangeDir&) = delete;
  ChangeDir& operator=(const ChangeDir&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace kc::testing
