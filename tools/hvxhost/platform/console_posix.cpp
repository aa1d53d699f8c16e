/*
 * Takes the arguments as they come; the stream functions are empty because POSIX streams have no
 * text mode.
 */
#include "tools/hvxhost/platform/console.h"

namespace hvxhost {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

void UseBinaryStandardOutput() {}
void UseBinaryStandardStreams() {}
void BufferStandardOutput() {}

}  // namespace hvxhost
