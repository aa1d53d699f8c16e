#include "tools/hvxhost/output/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#ifdef __linux__
#  include <sys/xattr.h>
#endif

namespace hvxhost {

namespace fs = std::filesystem;

namespace {

std::string Reason(int error) { return std::generic_category().message(error); }

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

bool Unsupported(int error) { return error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS; }

#ifdef __linux__
// The names of a file's extended attributes; ACLs are among them
// ("system.posix_acl_access").
std::vector<std::string> AttributeNames(const char* path, int& error) {
  std::vector<char> names;
  for (;;) {
    const ssize_t size = ::listxattr(path, nullptr, 0);
    if (size < 0) {
      error = Unsupported(errno) ? 0 : errno;
      return {};
    }
    names.resize(static_cast<size_t>(size));
    const ssize_t got = ::listxattr(path, names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<size_t>(got));
      break;
    }
    if (errno != ERANGE) {
      error = errno;
      return {};
    }
  }
  std::vector<std::string> list;
  for (size_t at = 0; at < names.size(); at += list.back().size() + 1) {
    list.emplace_back(names.data() + at);
  }
  return list;
}

// What only a privileged process may set, and a label the system gives the
// new file itself, are kept where they can be and not asked for otherwise.
bool Privileged(const std::string& name) {
  return name.rfind("trusted.", 0) == 0 || name.rfind("security.", 0) == 0;
}

std::string KeepAttributes(const char* from, int to) {
  int error = 0;
  for (const std::string& name : AttributeNames(from, error)) {
    std::vector<char> value;
    ssize_t size = ::getxattr(from, name.c_str(), nullptr, 0);
    if (size >= 0) {
      value.resize(static_cast<size_t>(size));
      size = ::getxattr(from, name.c_str(), value.data(), value.size());
    }
    if (size < 0 ||
        ::fsetxattr(to, name.c_str(), value.data(), static_cast<size_t>(size), 0) != 0) {
      if (Privileged(name) || Unsupported(errno)) continue;
      return "cannot keep its extended attribute " + name + ": " + Reason(errno);
    }
  }
  return error != 0 ? "cannot read its extended attributes: " + Reason(error) : "";
}
#else
std::string KeepAttributes(const char*, int) { return ""; }
#endif

// The owner and group where this process may set them (root, or a group the
// owner is in), the permission bits, the extended attributes and ACLs.
std::string KeepWhatItHad(const char* target, int to) {
  struct stat old {};
  if (::stat(target, &old) != 0) return errno == ENOENT ? "" : "cannot read it: " + Reason(errno);
  if (::fchown(to, old.st_uid, old.st_gid) != 0)
    (void)!::fchown(to, static_cast<uid_t>(-1), old.st_gid);
  // After the owner: a change of owner clears the set-user-ID bits.
  if (::fchmod(to, old.st_mode & 07777) != 0) {
    return "cannot keep its permissions: " + Reason(errno);
  }
  // The ACL's entries are set after the bits, which would otherwise mask them.
  return KeepAttributes(target, to);
}

bool RenameNew(const char* from, const char* to) {
#if defined(__linux__) && defined(SYS_renameat2)
  constexpr unsigned kNoReplace = 1;  // RENAME_NOREPLACE
  if (::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, kNoReplace) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // A link is made only where no name is: as safe, where renameat2 is not.
  if (::link(from, to) == 0) {
    ::unlink(from);
    return true;
  }
  if (errno != EPERM && !Unsupported(errno) && errno != EMLINK) return false;
  // A file system with neither (FAT): the name is looked at just before.
  struct stat there {};
  if (::lstat(to, &there) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from, to) == 0;
}

void FlushFolder(const fs::path& file) {
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  const Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace

std::string PutInPlace(const fs::path& finished, const fs::path& target, bool mayReplace) {
  {
    const Descriptor fd(::open(finished.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return "cannot write: " + Reason(errno);
    if (mayReplace) {
      if (const std::string problem = KeepWhatItHad(target.c_str(), fd.get()); !problem.empty()) {
        return problem;
      }
    }
    if (::fsync(fd.get()) != 0) return "cannot write: " + Reason(errno);
  }
  const bool moved = mayReplace ? ::rename(finished.c_str(), target.c_str()) == 0
                                : RenameNew(finished.c_str(), target.c_str());
  if (!moved) {
    const int error = errno;
    return error == EEXIST ? "cannot write: it has come to exist meanwhile, and is not written over"
                           : "cannot write: " + Reason(error);
  }
  FlushFolder(target);
  return "";
}

}  // namespace hvxhost
