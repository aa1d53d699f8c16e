/*
 * Holds the process-wide quiet and verbose switches, both off until set, and writes step notes to
 * standard error only while verbose is on.
 */
#include "tools/hvxhost/cli/verbosity.h"

#include "tools/hvxhost/text/path_text.h"

#include <iostream>

namespace hvxhost {

namespace {

bool quiet = false;
bool verbose = false;

}  // namespace

void SetVerbosity(bool beQuiet, bool beVerbose) {
  quiet = beQuiet;
  verbose = beVerbose;
}

bool Quiet() { return quiet; }
bool Verbose() { return verbose; }

void Note(const std::string& text) {
  if (verbose) std::cerr << "hvxhost: " << Printable(text) << "\n";
}

}  // namespace hvxhost
