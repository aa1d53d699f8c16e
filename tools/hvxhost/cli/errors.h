// How hvxhost reports: a Failure ends a command with exit status 1, a
// UsageError with 2. The text is the whole message, without the program name.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace hvxhost {

enum ExitStatus : int { kSuccess = 0, kFailure = 1, kBadUsage = 2 };

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The plug-in's answer to one call, when it is not the one expected.
struct CallFailure : Failure {
  CallFailure(const std::string& text, uint32_t failedSelector, int32_t answer)
      : Failure(text), selector(failedSelector), result(answer) {}
  uint32_t selector;
  int32_t result;
};

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace hvxhost
