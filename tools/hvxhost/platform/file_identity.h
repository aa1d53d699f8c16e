// What the folder walk asks of the system: a folder's entries, an entry's
// status with or without following links (on Windows every reparse point, a
// junction too, is a link), and which file a path leads to whatever the path
// (device and inode; on Windows volume serial number and file index). On
// Windows each takes paths of any length.
#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace hvxhost {

struct FileIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

// Through links; nothing when the path leads nowhere.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);
// The file index (inode) alone, through links, for a look-up among many
// files that asks the volume only of those whose index matches: under Wine
// each volume's serial number is a round trip to the mount manager.
std::optional<uint64_t> FileIndexOf(const std::filesystem::path& path);
// The identity of `folder`, found in the folder `parent` through no link. On
// Windows, where a mount point is a link too, it is on its parent's volume,
// whose serial number is not asked again; elsewhere a folder may be another
// file system's mount, and is asked in full.
std::optional<FileIdentity> IdentityWithin(const std::filesystem::path& folder,
                                           const FileIdentity& parent);
// How many names (hard links) the file has, through links.
std::optional<uint64_t> LinkCountOf(const std::filesystem::path& path);

// `folder` / each name in it, in the system's order; what could be read
// when `error` is set.
std::vector<std::filesystem::path> FolderEntries(const std::filesystem::path& folder,
                                                 std::error_code& error);

std::filesystem::file_status EntryStatus(const std::filesystem::path& path, bool followLinks,
                                         std::error_code& error);

}  // namespace hvxhost
