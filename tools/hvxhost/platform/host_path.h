// A path as the plug-in takes it: NUL-terminated UTF-16.
// - A file to read is opened and checked here first (ReadableFile): a device
//   or a pipe is a Failure, "not a regular file", before the plug-in sees it,
//   and the plug-in is given the way to exactly the file that was checked.
//   That file is held open for reading (reader()), so that the host's file
//   service can read it with no open of its own.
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
  // A file to read, opened and checked already as `file`, which must live
  // as long as this object.
  HostPath(const std::filesystem::path& path, const ReadableFile& file);
  ~HostPath();
  HostPath(const HostPath&) = delete;
  HostPath& operator=(const HostPath&) = delete;

  const std::u16string& text() const { return text_; }
  // The file that text() leads to, where it is held open for reading.
  const ReadableFile* reader() const {
    return file_ != nullptr && file_->readable() ? file_ : nullptr;
  }

 private:
  void Reach(const std::filesystem::path& path, const ReadableFile& file);

  std::optional<ReadableFile> readable_;
  const ReadableFile* file_ = nullptr;
  std::u16string text_;
  int descriptor_ = -1;
};

}  // namespace hvxhost
