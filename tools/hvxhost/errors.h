// How hvxhost reports: a Failure ends a command with exit status 1, a
// UsageError with 2. The text is the whole message, without the program name.
#pragma once

#include <stdexcept>
#include <string>

namespace hvxhost {

enum ExitStatus : int { kSuccess = 0, kFailure = 1, kBadUsage = 2 };

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace hvxhost
