#include "tools/hvxhost/platform/host_path.h"

#include "tools/hvxhost/cli/errors.h"
#include "tools/hvxhost/text/path_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace hvxhost {

namespace {

bool ToUtf16(const std::filesystem::path& path, std::u16string& text) {
  try {
    text = path.u16string();
    return true;
  } catch (const std::exception&) {
    return false;  // bytes that are not UTF-8
  }
}

// A name with no UTF-16 form, reached through a descriptor of the file, or
// of its folder, which the caller closes.
int ReachByDescriptor(const std::filesystem::path& path, std::u16string& text) {
  // Non-blocking, so that a pipe does not hold the open up.
  int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  std::filesystem::path reached;
  if (descriptor >= 0) {
    reached = "/proc/self/fd/" + std::to_string(descriptor);
  } else {
    const int openError = errno;
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
      throw Failure(ShowPath(path) + ": " + std::generic_category().message(openError));
    }
    reached =
        std::filesystem::path("/proc/self/fd/" + std::to_string(descriptor)) / path.filename();
  }
  if (!ToUtf16(reached, text)) {
    ::close(descriptor);
    throw Failure(ShowPath(path) + ": a name that is not UTF-8 cannot be passed to the plug-in");
  }
  return descriptor;
}

}  // namespace

HostPath::HostPath(const std::filesystem::path& path, PathUse use) {
  if (use == PathUse::Read) {
    Reach(path, readable_.emplace(path, FileUse::Read));
    return;
  }
  if (ToUtf16(path, text_)) return;
  descriptor_ = ReachByDescriptor(path, text_);
}

HostPath::HostPath(const std::filesystem::path& path, const ReadableFile& file) {
  Reach(path, file);
}

void HostPath::Reach(const std::filesystem::path& path, const ReadableFile& file) {
  if (file.problem() == kNotRegular) throw Failure(ShowPath(path) + ": " + kNotRegular);
  file_ = &file;
  // What could not be opened is named as it is: the plug-in's open then
  // fails too, and says how.
  if (file.opened() && ToUtf16(file.reach(), text_)) return;
  if (ToUtf16(path, text_)) return;
  descriptor_ = ReachByDescriptor(path, text_);
}

HostPath::~HostPath() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

}  // namespace hvxhost
