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

}  // namespace

HostPath::HostPath(const std::filesystem::path& path, PathUse use) {
  if (use == PathUse::Read) {
    const ReadableFile& file = readable_.emplace(path);
    if (file.problem() == kNotRegular) {
      throw Failure(ShowPath(path) + ": " + kNotRegular);
    }
    // What could not be opened is named as it is: the plug-in's open then
    // fails too, and says how.
    if (file.opened() && ToUtf16(file.reach(), text_)) return;
  }
  if (ToUtf16(path, text_)) return;
  // Non-blocking, so that a pipe does not hold the open up.
  descriptor_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  std::filesystem::path reached;
  if (descriptor_ >= 0) {
    reached = "/proc/self/fd/" + std::to_string(descriptor_);
  } else {
    const int openError = errno;
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    descriptor_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor_ < 0) {
      throw Failure(ShowPath(path) + ": " + std::generic_category().message(openError));
    }
    reached =
        std::filesystem::path("/proc/self/fd/" + std::to_string(descriptor_)) / path.filename();
  }
  if (!ToUtf16(reached, text_)) {
    ::close(descriptor_);
    descriptor_ = -1;
    throw Failure(ShowPath(path) + ": a name that is not UTF-8 cannot be passed to the plug-in");
  }
}

HostPath::~HostPath() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

}  // namespace hvxhost
