/*
 * Explains why a write failed by checking the folder in order of cause: reachable, a directory,
 * writable, then roomy enough. The first check that fails supplies the message, so the later ones
 * can rely on the earlier ones having passed.
 */
#include "tools/hvxhost/platform/write_problem.h"

#include "tools/hvxhost/text/path_text.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace hvxhost {

namespace {

std::string Named(const std::filesystem::path& folder) { return "'" + ShowPath(folder) + "'"; }

std::string Because(int error) { return " (" + std::generic_category().message(error) + ")"; }

std::string NoSpace(const std::filesystem::path& folder, uint64_t free, uint64_t needed) {
  // Exactly as many bytes as needed are enough.
  if (free >= needed) return "";
  return "not enough space on the device of the folder " + Named(folder) + " (" +
         std::to_string(free) + " bytes free, " + std::to_string(needed) + " needed)";
}

}  // namespace

std::string WriteProblem(const std::filesystem::path& folder, uint64_t bytesNeeded) {
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return "no such folder " + Named(folder);
    return "the folder " + Named(folder) + " cannot be reached" + Because(errno);
  }
  if (!S_ISDIR(status.st_mode)) return Named(folder) + " is not a folder";
  // Making an entry in a folder takes search permission as well as write permission, so both are
  // asked for.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    if (errno == EROFS) return "the folder " + Named(folder) + " is on a read-only file system";
    return "no permission to write in the folder " + Named(folder) + Because(errno);
  }
  struct statvfs volume {};
  // With bytesNeeded 0, or when statvfs fails, nothing is said about space.
  if (bytesNeeded > 0 && ::statvfs(folder.c_str(), &volume) == 0) {
    // A process of the superuser may also use the blocks kept back for it.
    const uint64_t blocks = ::geteuid() == 0 ? volume.f_bfree : volume.f_bavail;
    // Block counts are in units of f_frsize, not f_bsize.
    return NoSpace(folder, blocks * volume.f_frsize, bytesNeeded);
  }
  return "";
}

}  // namespace hvxhost
