// Whether a file system takes two names that differ only in case for one
// name, and the key under which it then knows a path, so that two copies
// whose names differ only in case are seen to go to one place.
#pragma once

#include <filesystem>

namespace hvxhost {

// On Windows always (as NTFS and FAT have it); elsewhere as the nearest
// folder of `path` that exists answers when asked for its own name in the
// other case. Nothing is written to find out.
bool FoldsCase(const std::filesystem::path& path);

// `path` with its letters in one case: on Windows as the file system's
// ordinal comparison; elsewhere the ASCII letters.
std::filesystem::path FoldedCase(const std::filesystem::path& path);

}  // namespace hvxhost
