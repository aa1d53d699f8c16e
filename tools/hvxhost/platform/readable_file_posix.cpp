#include "tools/hvxhost/platform/readable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace hvxhost {

namespace {

// Linux reaches an open file again through its descriptor. An O_PATH
// descriptor opens nothing, so not even a device's open is done; elsewhere
// the open is made without blocking.
#ifdef O_PATH
constexpr int kLookFlags = O_PATH | O_CLOEXEC;
#else
constexpr int kLookFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
#endif

bool DescriptorsReachable() {
  static const bool reachable = ::access("/proc/self/fd", X_OK) == 0;
  return reachable;
}

}  // namespace

ReadableFile::ReadableFile(const std::filesystem::path& path) : reach_(path) {
  const int descriptor = ::open(path.c_str(), kLookFlags);
  if (descriptor < 0) {
    error_ = std::error_code(errno, std::generic_category());
    problem_ = errno == ENOENT ? std::string("no such file") : error_.message();
    return;
  }
  handle_ = descriptor;
  opened_ = true;
  ++openings_;
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    problem_ = std::generic_category().message(errno);
  } else if (S_ISDIR(status.st_mode)) {
    problem_ = "is a directory";
  } else if (!S_ISREG(status.st_mode)) {
    problem_ = kNotRegular;
  } else {
    size_ = static_cast<uint64_t>(status.st_size);
  }
  if (DescriptorsReachable()) reach_ = "/proc/self/fd/" + std::to_string(descriptor);
}

std::optional<uint64_t> ReadableFile::index() const {
  struct stat status {};
  if (handle_ < 0 || ::fstat(static_cast<int>(handle_), &status) != 0) return std::nullopt;
  return static_cast<uint64_t>(status.st_ino);
}

ReadableFile::~ReadableFile() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

}  // namespace hvxhost
