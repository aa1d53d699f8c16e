// A path as the plug-in takes it: NUL-terminated UTF-16. A POSIX name whose
// bytes are not UTF-8 has no such form; the file itself, or the folder of a
// file still to be made, is then opened here and reached through
// /proc/self/fd for as long as this object lives.
#pragma once

#include <filesystem>
#include <string>

namespace hvxhost {

class HostPath {
 public:
  // Throws a Failure when the path cannot be reached in UTF-16 at all.
  explicit HostPath(const std::filesystem::path& path);
  ~HostPath();
  HostPath(const HostPath&) = delete;
  HostPath& operator=(const HostPath&) = delete;

  const std::u16string& text() const { return text_; }

 private:
  std::u16string text_;
  int descriptor_ = -1;
};

}  // namespace hvxhost
