// Finding the AIFF-family files of a sound library: the files named, and
// under each folder named every file whose name ends in .aif, .aiff or .aifc
// (any case) or whose first bytes are a FORM header of type AIFF or AIFC, so
// that a misnamed file is found too. Folders are walked in name order;
// symbolic links to folders are not followed (no walk can loop).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace hvxhost {

struct ScanEntry {
  std::filesystem::path path;
  // Why the file cannot be read, when the walk already knows it ("broken
  // symbolic link", the system's reason for an unreadable folder or file);
  // empty otherwise.
  std::string problem;
};

struct WalkCounts {
  uint64_t otherFiles = 0;   // files under the folders that are not AIFF
  uint64_t folderLinks = 0;  // symbolic links to folders, not followed
  // Unfinished copies of an interrupted run (output/temporary_name.h),
  // passed over.
  std::vector<std::filesystem::path> leftovers;
};

// Every entry to scan, in walk order. An entry that cannot be read is
// listed with its problem; nothing stops the walk. The folders `notWalked`
// (by identity, whatever the path) are passed over: a command's own output.
// `found`, where given, is told how many entries are known as each is found.
std::vector<ScanEntry> CollectScanEntries(const std::vector<std::filesystem::path>& roots,
                                          WalkCounts& counts,
                                          const std::vector<std::filesystem::path>& notWalked = {},
                                          const std::function<void(size_t)>& found = {});

bool HasAiffExtension(const std::filesystem::path& path);

// Whether the first 12 bytes are "FORM", a size, and "AIFF" or "AIFC".
// Throws std::system_error when the file cannot be opened.
bool HasAiffHeader(const std::filesystem::path& path);

}  // namespace hvxhost
