// A path as the plug-in takes it: NUL-terminated UTF-16.
// - A file to read is opened and checked here first (ReadableFile): a device
//   or a pipe is a Failure, "not a regular file", before the plug-in sees it,
//   and the plug-in is given the way to exactly the file that was checked.
// - A file still to be made is named as it is. A POSIX name whose bytes are
//   not UTF-8 has no UTF-16 form; its folder is then opened here and reached
//   through /proc/self/fd for as long as this object lives.
#pragma once

#include "tools/hvxhost/platform/readable_file.h"

#include <filesystem>
#include <optional>
#include <string>

namespace hvxhost {

enum class PathUse { Read, Create };

class HostPath {
 public:
  // Throws a Failure when the path cannot be reached in UTF-16 at all, or
  // when a file to read is neither a regular file nor a folder.
  HostPath(const std::filesystem::path& path, PathUse use);
  ~HostPath();
  HostPath(const HostPath&) = delete;
  HostPath& operator=(const HostPath&) = delete;

  const std::u16string& text() const { return text_; }

 private:
  std::optional<ReadableFile> readable_;
  std::u16string text_;
  int descriptor_ = -1;
};

}  // namespace hvxhost
