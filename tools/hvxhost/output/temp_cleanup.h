// What an interruption must not leave behind: SIGINT and SIGTERM (and SIGHUP
// where there is one) remove every registered temporary file and end an
// unfinished progress line, then end the process as the signal would have.
#pragma once

#include <filesystem>

namespace hvxhost {

void RegisterTemporary(const std::filesystem::path& path);
void UnregisterTemporary(const std::filesystem::path& path);

// Whether this process has a line on standard error that is not yet ended.
void SetLineOpen(bool open);

}  // namespace hvxhost
