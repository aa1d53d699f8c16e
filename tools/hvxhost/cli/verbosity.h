// -q and -v of the command being run: quiet leaves out progress and the
// report of what was written; verbose says on standard error what is done,
// step by step (each call to the plug-in but the audio requests, which are
// summed up).
#pragma once

#include <string>

namespace hvxhost {

void SetVerbosity(bool quiet, bool verbose);
bool Quiet();
bool Verbose();

// "hvxhost: TEXT" on standard error under -v.
void Note(const std::string& text);

}  // namespace hvxhost
