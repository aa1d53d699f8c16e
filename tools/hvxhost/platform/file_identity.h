// What the folder walk asks of the system: which file a path leads to,
// whatever the path (device and inode; on Windows volume serial number and
// file index), whether a path is itself a link (on Windows any reparse point,
// a junction too), and a path's form for the system's file functions at any
// length.
#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace hvxhost {

struct FileIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

// Through links; nothing when the path leads nowhere.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);

bool IsLink(const std::filesystem::path& path);

// The path itself on POSIX systems; on Windows its long form where it needs
// one (LongPath).
std::filesystem::path SystemPath(const std::filesystem::path& path);

}  // namespace hvxhost
