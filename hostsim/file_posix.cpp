// ZUT::File over POSIX. Share modes are honoured as the host's platform does:
// an open that the file's other opens do not share, or a delete of an open
// file, fails with a sharing violation. The table of opens is shared by every
// thread: a check against it and the change it allows happen under one lock.
#include "host/zut_file.h"
#include "hostsim/faults.h"
#include "hostsim/hostsim_control.h"
#include "hostsim/lent_files.h"
#include "hostsim/text.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

namespace {

constexpr int32_t kSharingViolation = -EBUSY;

int32_t Failure() { return errno > 0 ? -errno : -1; }

struct OpenEntry {
  int fd;
  dev_t device;
  ino_t inode;
  uint32_t access;
  uint32_t share;
};

std::mutex opensMutex;
std::vector<OpenEntry> opens;  // guarded by opensMutex

bool Conflicts(const OpenEntry& open, uint32_t access, uint32_t share) {
  using A = ZUT::FileAccessFlags;
  using S = ZUT::FileShareModeFlags;
  return ((access & A::Read) && !(open.share & S::Read)) ||
         ((access & A::Write) && !(open.share & S::Write)) ||
         ((open.access & A::Read) && !(share & S::Read)) ||
         ((open.access & A::Write) && !(share & S::Write));
}

// Whether the file at `path`, if it exists, is open in a way that refuses
// this access; a delete is refused by any open. Called with opensMutex held.
bool Refused(const std::string& path, bool forDelete, uint32_t access, uint32_t share) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  return std::any_of(opens.begin(), opens.end(), [&](const OpenEntry& open) {
    return open.device == st.st_dev && open.inode == st.st_ino &&
           (forDelete || Conflicts(open, access, share));
  });
}

// The path as the system takes it: 0, -EINVAL when it is empty, holds a NUL
// or is not valid UTF-16, -ENOMEM when it cannot be built. A host service
// reports failure by its result, never by throwing.
int32_t OsPath(const ZUT::UTF16String& path, std::string& out) noexcept {
  try {
    const bool valid = hostsim::Utf16ToUtf8(path, out, true) && !out.empty() &&
                       out.find('\0') == std::string::npos;
    return valid ? 0 : -EINVAL;
  } catch (const std::bad_alloc&) {
    return -ENOMEM;
  }
}

}  // namespace

namespace ZUT {

int32_t File::Create(const UTF16String& path, FileAccessFlags::Type access,
                     FileShareModeFlags::Type share, FileCreateDispositionFlags::Type disposition,
                     FileAttributesFlags::Type, bool) {
  if (const int32_t fault = hostsim::CountOperation(HOSTSIM_OP_CREATE).failure) return fault;
  Close();
  std::string osPath;
  if (const int32_t failure = OsPath(path, osPath)) return failure;

  int flags = 0;
  const bool reads = access & FileAccessFlags::Read;
  const bool writes = access & FileAccessFlags::Write;
  if (reads && writes) {
    flags = O_RDWR;
  } else if (writes) {
    flags = O_WRONLY;
  } else if (reads) {
    flags = O_RDONLY;
  } else {
    return -EINVAL;
  }
  if (disposition == FileCreateDispositionFlags::CreateAlways) {
    flags |= O_CREAT | O_TRUNC;
  } else if (disposition != FileCreateDispositionFlags::OpenExisting) {
    return -EINVAL;
  }
  std::lock_guard<std::mutex> lock(opensMutex);
  if (Refused(osPath, false, access, share)) return kSharingViolation;

  const auto lent = static_cast<int>(hostsim::TakeLent(this, path, access, share, disposition));
  const int fd = lent != -1 ? lent : ::open(osPath.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) return Failure();
  if (lent != -1) ::lseek(fd, 0, SEEK_SET);
  const auto release = [&] {
    if (!hostsim::GiveBack(this)) ::close(fd);
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int32_t failure = S_ISDIR(st.st_mode) ? -EISDIR : Failure();
    release();
    return failure;
  }
  try {
    opens.push_back(OpenEntry{fd, st.st_dev, st.st_ino, access, share});
  } catch (...) {  // a host service reports failure by its result
    release();
    return -ENOMEM;
  }
  handle_ = fd;
  return 0;
}

int32_t File::Delete(const UTF16String& path) {
  if (const int32_t fault = hostsim::CountOperation(HOSTSIM_OP_DELETE).failure) return fault;
  std::string osPath;
  if (const int32_t failure = OsPath(path, osPath)) return failure;
  std::lock_guard<std::mutex> lock(opensMutex);
  if (Refused(osPath, true, 0, 0)) return kSharingViolation;
  return ::unlink(osPath.c_str()) == 0 ? 0 : Failure();
}

int32_t File::SetFilePointer(int64_t position, FilePointerMoveMethod::Type method) {
  if (const int32_t fault = hostsim::CountOperation(HOSTSIM_OP_SEEK).failure) return fault;
  if (handle_ < 0) return -EBADF;
  if (method != FilePointerMoveMethod::Begin || position < 0) return -EINVAL;
  return ::lseek(static_cast<int>(handle_), static_cast<off_t>(position), SEEK_SET) < 0 ? Failure()
                                                                                        : 0;
}

int32_t File::Read(void* buffer, uint32_t count, uint32_t& bytesRead) {
  bytesRead = 0;
  const hostsim::Admission admission = hostsim::CountOperation(HOSTSIM_OP_READ, count);
  if (admission.failure != 0) return admission.failure;
  if (handle_ < 0) return -EBADF;
  const uint32_t allowed = admission.bytes;
  auto* out = static_cast<unsigned char*>(buffer);
  while (bytesRead < allowed) {
    const ssize_t n = ::read(static_cast<int>(handle_), out + bytesRead, allowed - bytesRead);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Failure();
    }
    if (n == 0) break;
    bytesRead += static_cast<uint32_t>(n);
  }
  return 0;
}

int32_t File::Write(const void* buffer, uint32_t count, uint32_t& bytesWritten) {
  bytesWritten = 0;
  const hostsim::Admission admission = hostsim::CountOperation(HOSTSIM_OP_WRITE, count);
  if (admission.failure != 0) return admission.failure;
  if (handle_ < 0) return -EBADF;
  const uint32_t allowed = admission.bytes;
  const auto* in = static_cast<const unsigned char*>(buffer);
  while (bytesWritten < allowed) {
    const ssize_t n = ::write(static_cast<int>(handle_), in + bytesWritten, allowed - bytesWritten);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Failure();
    }
    bytesWritten += static_cast<uint32_t>(n);
  }
  return 0;
}

int32_t File::Close() {
  if (handle_ < 0) return 0;
  const int32_t fault = hostsim::CountOperation(HOSTSIM_OP_CLOSE).failure;
  // The descriptor leaves the table and closes under one lock, so no open
  // that reuses its number meets a stale entry.
  std::lock_guard<std::mutex> lock(opensMutex);
  opens.erase(std::remove_if(opens.begin(), opens.end(),
                             [&](const OpenEntry& open) { return open.fd == handle_; }),
              opens.end());
  if (!hostsim::GiveBack(this)) ::close(static_cast<int>(handle_));
  handle_ = -1;
  return fault;
}

}  // namespace ZUT
