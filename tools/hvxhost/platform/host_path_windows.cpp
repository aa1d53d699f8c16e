/*
 * Turns a path into the plug-in's UTF-16 text by copying the wide string from LongPath. Reading
 * goes through Reach, which throws for anything that is no regular file or folder; creating only
 * converts.
 */
#include "tools/hvxhost/platform/host_path.h"

#include "tools/hvxhost/platform/long_path_windows.h"
#include "tools/hvxhost/cli/errors.h"
#include "tools/hvxhost/text/path_text.h"

namespace hvxhost {

// Windows paths are UTF-16 already; a long one is given in its long form.
HostPath::HostPath(const std::filesystem::path& path, PathUse use) {
  if (use == PathUse::Read) {
    Reach(path, readable_.emplace(path, FileUse::Read));
    return;
  }
  const std::wstring native = LongPath(path);
  text_.assign(native.begin(), native.end());
}

HostPath::HostPath(const std::filesystem::path& path, const ReadableFile& file) {
  Reach(path, file);
}

void HostPath::Reach(const std::filesystem::path& path, const ReadableFile& file) {
  if (file.problem() == kNotRegular) throw Failure(ShowPath(path) + ": " + kNotRegular);
  // Kept even after a failed open: reader() then gives null, while text() still names the path.
  file_ = &file;
  const std::wstring native = LongPath(path);
  text_.assign(native.begin(), native.end());
}

HostPath::~HostPath() = default;

}  // namespace hvxhost
