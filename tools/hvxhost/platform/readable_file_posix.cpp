#include "tools/hvxhost/platform/readable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace hvxhost {

namespace {

// Linux reaches an open file again through its descriptor. An O_PATH
// descriptor opens nothing, so not even a device's open is done; elsewhere
// the open is made without blocking.
#ifdef O_PATH
constexpr int kLookFlags = O_PATH | O_CLOEXEC;
constexpr bool kLookReads = false;
#else
constexpr int kLookFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
constexpr bool kLookReads = true;
#endif

bool DescriptorsReachable() {
  static const bool reachable = ::access("/proc/self/fd", X_OK) == 0;
  return reachable;
}

std::string DescriptorPath(int descriptor) { return "/proc/self/fd/" + std::to_string(descriptor); }

// A descriptor that reads the regular file `looked` leads to: that one
// itself where it was opened to read, else the file opened again through it;
// -1 where it cannot be (the reading open then says why).
int Reader(int looked) {
  if constexpr (kLookReads) return looked;
  if (!DescriptorsReachable()) return -1;
  return ::open(DescriptorPath(looked).c_str(), O_RDONLY | O_CLOEXEC);
}

}  // namespace

ReadableFile::ReadableFile(const std::filesystem::path& path, FileUse use) : reach_(path) {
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
    if (use == FileUse::Read) reader_ = Reader(descriptor);
  }
  if (DescriptorsReachable()) reach_ = DescriptorPath(descriptor);
}

std::optional<uint64_t> ReadableFile::index() const {
  struct stat status {};
  if (handle_ < 0 || ::fstat(static_cast<int>(handle_), &status) != 0) return std::nullopt;
  return static_cast<uint64_t>(status.st_ino);
}

ReadableFile::~ReadableFile() {
  if (reader_ >= 0 && reader_ != handle_) ::close(static_cast<int>(reader_));
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

size_t ReadableFile::Read(uint64_t offset, void* bytes, size_t count) const {
  size_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(static_cast<int>(reader_), static_cast<char*>(bytes) + done,
                                count - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

}  // namespace hvxhost
