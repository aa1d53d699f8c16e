// Running the built hvxhost as a program of its own, with arguments in UTF-8
// (wide on Windows), its standard output and error captured.
#pragma once

#include <string>
#include <vector>

namespace hvxtest {

struct Ran {
  int status = -1;
  std::string out;
  std::string err;
};

Ran RunHvxhost(const std::vector<std::string>& args);

}  // namespace hvxtest
