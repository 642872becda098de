/*
 * Reads the XDG and home folders, whether colour may be shown, and the local time, all from this
 * process's surroundings.
 */
#include "app/environment.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>

namespace kc {

namespace {

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace

Environment readEnvironment() {
  Environment env;
  env.xdgDataHome = variable("XDG_DATA_HOME");
  env.home = variable("HOME");
  const auto noColor = variable("NO_COLOR");
  env.colour = ::isatty(STDOUT_FILENO) == 1 && (!noColor || noColor->empty());
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  // When the time cannot be converted or formatted, now keeps its empty default.
  if (::localtime_r(&t, &local) != nullptr) {
    char text[32];
    if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) > 0) env.now = text;
  }
  return env;
}

}  // namespace kc
