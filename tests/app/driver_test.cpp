// The one place where a run's end becomes an exit code: refusals print
// their message, and a fault nobody foresaw is named instead of aborting.
#include "app/driver.h"

#include <gtest/gtest.h>

#include <new>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "core/exitCodes.h"
#include "core/refusal.h"

namespace kc {
namespace {

TEST(ExitCodeOfRun, EveryEndGivesACodeAndAMessage) {
  struct Row {
    const char* name;
    std::function<int()> body;
    int code;
    std::string messages;
  };
  const Row rows[] = {
      {.name = "completed", .body = [] { return 56; }, .code = 56, .messages = ""},
      {.name = "refused",
       .body = []() -> int { refuse(kExitValue, "\nError: no.\n"); },
       .code = kExitValue,
       .messages = "\nError: no.\n"},
      {.name = "ended early",
       .body = []() -> int { endRun(kExitOk); },
       .code = kExitOk,
       .messages = ""},
      // A thread that could not start aborted with "terminate called".
      {.name = "system error",
       .body = []() -> int {
         throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                 "thread");
       },
       .code = kExitInternal,
       .messages = "\nError: the run stopped on an unexpected fault: thread: Resource temporarily "
                   "unavailable.\n"},
      {.name = "memory",
       .body = []() -> int { throw std::bad_alloc(); },
       .code = kExitInternal,
       .messages = "\nError: the run stopped on an unexpected fault: std::bad_alloc.\n"},
      {.name = "not a standard exception",
       .body = []() -> int { throw 42; },
       .code = kExitInternal,
       .messages = "\nError: the run stopped on an unexpected fault: unknown fault.\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::ostringstream out;
    std::ostringstream err;
    std::istringstream in;
    Console console{out, err, in, false, &err};
    EXPECT_EQ(exitCodeOfRun(console, row.body), row.code);
    EXPECT_EQ(err.str(), row.messages);
    EXPECT_EQ(out.str(), "");
  }
}

}  // namespace
}  // namespace kc
