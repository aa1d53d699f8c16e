// The run's own temporary folder, removed at the end, and also when the run
// is interrupted or its output is cut off (a pipe into head).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

class ScratchFolder {
 public:
  // `names`: every file the run may create in the folder.
  explicit ScratchFolder(const std::vector<std::string>& names);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace bench
