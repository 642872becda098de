// The checks of the option values against their limits and each other,
// as tables of pure rows in the order they run: the first row that fails
// refuses the run with its exit code and message. The set-up steps that
// must run between them are named calls of the set-up, not rows.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "core/settings.h"

namespace kc {

// The test of a row. It has no default and takes no null, so a row without
// a test does not compile.
class CheckTest {
 public:
  using Function = bool (*)(const Settings&);
  template <typename F>
  requires std::is_convertible_v<F, Function> CheckTest(F fails)
      : fails_(fails) {}  // NOLINT: rows are written with lambdas
  CheckTest(std::nullptr_t) = delete;
  bool operator()(const Settings& s) const { return fails_(s); }

 private:
  Function fails_;
};

struct SetupCheck {
  CheckTest fails;
  int exitCode = 0;
  std::string message = {};  // a "%s" in it shows shown(settings)
  std::string (*shown)(const Settings&) = nullptr;
};

// The requests that need another option, or one of a few values.
const std::vector<SetupCheck>& requestChecks();
// The display format and the tutor, checked after any help topic is shown.
const std::vector<SetupCheck>& formatChecks();
// The limits of the values, up to the suffix list (after the delimiters
// are read).
const std::vector<SetupCheck>& valueChecks();
// The prefix, after the suffix list is read.
const std::vector<SetupCheck>& prefixChecks();
// The rest of the values and the audio, after the prefix list is read.
const std::vector<SetupCheck>& audioChecks();

// Runs the rows in order; throws the Refusal of the first failing row.
void runChecks(const Settings& s, const std::vector<SetupCheck>& checks);

// The audio file must not replace a file the run reads or writes (the
// option file read among them), and its folder must exist, so that nothing
// is made for a file that can't be. Throws Refusal with exit 1 or 9.
// progressFile: the learner's progress database, which -audio must never replace.
void checkAudioTarget(const Settings& s, const std::string& optionFileRead,
                      const std::string& progressFile);

}  // namespace kc
