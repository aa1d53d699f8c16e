// The process's arguments and standard output as hvxhost uses them.
#pragma once

#include <string>
#include <vector>

namespace hvxhost {

// The arguments after the program name: the system's bytes on POSIX systems;
// on Windows the wide command line in UTF-8, so that any name arrives whole.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Standard output carries bytes unchanged (Windows would turn \n into \r\n).
void UseBinaryStandardOutput();
// Standard output and standard error both, for the whole run.
void UseBinaryStandardStreams();
// Standard output, where it is no console, written in blocks as the C library
// does elsewhere; Windows' writes each piece at once, a system call each.
// Before anything is written.
void BufferStandardOutput();

}  // namespace hvxhost
