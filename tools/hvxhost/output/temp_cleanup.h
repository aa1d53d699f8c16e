// Temporary files that an interruption must not leave behind: SIGINT and
// SIGTERM (and SIGHUP where there is one) remove every registered file, then
// end the process as the signal would have.
#pragma once

#include <filesystem>

namespace hvxhost {

void RegisterTemporary(const std::filesystem::path& path);
void UnregisterTemporary(const std::filesystem::path& path);

}  // namespace hvxhost
