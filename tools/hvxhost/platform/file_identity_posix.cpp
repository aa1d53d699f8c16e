/*
 * Answers questions about files and folders through stat and std::filesystem. The stat calls
 * follow links and give nothing on any failure, so a dangling link has no identity.
 */
#include "tools/hvxhost/platform/file_identity.h"

#include <sys/stat.h>

namespace hvxhost {

namespace fs = std::filesystem;

std::optional<FileIdentity> IdentityOf(const fs::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

// Inode numbers are unique only within one file system, so a match here still needs IdentityOf to
// confirm it.
std::optional<uint64_t> FileIndexOf(const fs::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return static_cast<uint64_t>(status.st_ino);
}

std::optional<FileIdentity> IdentityWithin(const fs::path& folder, const FileIdentity&) {
  return IdentityOf(folder);
}

std::optional<uint64_t> LinkCountOf(const fs::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return static_cast<uint64_t>(status.st_nlink);
}

std::vector<fs::path> FolderEntries(const fs::path& folder, std::error_code& error) {
  std::vector<fs::path> entries;
  fs::directory_iterator it(folder, error);
  // A folder that cannot be opened gives an empty list; a failure midway ends the loop and keeps
  // the entries already read.
  for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
    entries.push_back(it->path());
  }
  return entries;
}

fs::file_status EntryStatus(const fs::path& path, bool followLinks, std::error_code& error) {
  return followLinks ? fs::status(path, error) : fs::symlink_status(path, error);
}

}  // namespace hvxhost
