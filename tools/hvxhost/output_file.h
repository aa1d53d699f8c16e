// A file that appears at its destination only when complete: it is written
// under a temporary name beside the destination, renamed into place by
// Commit, and removed if it never gets there.
#pragma once

#include <filesystem>

namespace hvxhost {

class OutputFile {
 public:
  explicit OutputFile(std::filesystem::path destination);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::filesystem::path& destination() const { return destination_; }
  const std::filesystem::path& temporary() const { return temporary_; }
  // Replaces whatever was at the destination. Throws a Failure.
  void Commit();

 private:
  std::filesystem::path destination_;
  std::filesystem::path temporary_;
  bool committed_ = false;
};

}  // namespace hvxhost
