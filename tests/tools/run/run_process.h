// Running the built hvxhost as a program of its own, with arguments in UTF-8
// (wide on Windows), its standard output and error captured, and if asked
// within a time and a memory limit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hvxtest {

struct Ran {
  int status = -1;  // the exit status; -1 when it did not exit
  std::string out;
  std::string err;
  int signal = 0;         // the signal that ended it (POSIX)
  bool timedOut = false;  // ended at the time limit
};

struct Limits {
  int seconds = 0;           // of time passed; 0: none
  uint64_t memoryBytes = 0;  // of address space (POSIX); 0: none
};

Ran RunHvxhost(const std::vector<std::string>& args, const Limits& limits = {});

}  // namespace hvxtest
