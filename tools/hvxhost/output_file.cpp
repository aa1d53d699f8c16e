/*
 * Chooses a temporary name beside the destination, renames that file into place on Commit, and
 * otherwise removes it in the destructor.
 */
#include "tools/hvxhost/output_file.h"

#include "tools/hvxhost/errors.h"

#include <random>
#include <string>
#include <system_error>

namespace hvxhost {

OutputFile::OutputFile(std::filesystem::path destination) : destination_(std::move(destination)) {
  std::error_code error;
  if (std::filesystem::is_directory(destination_, error)) {
    throw Failure(destination_.string() + ": is a folder");
  }
  std::random_device random;
  const std::string tag = std::to_string(random() % 1000000u);
  std::filesystem::path name = destination_.filename();
  // For "a.wav" and tag 42 this gives "a.wav.hvxhost-42.tmp". Staying in the same folder lets
  // Commit rename without copying.
  name += ".hvxhost-" + tag + ".tmp";
  temporary_ = destination_.parent_path() / name;
}

OutputFile::~OutputFile() {
  if (committed_) return;
  std::error_code ignored;
  std::filesystem::remove(temporary_, ignored);
}

void OutputFile::Commit() {
  std::error_code error;
  std::filesystem::rename(temporary_, destination_, error);
  if (error) throw Failure(destination_.string() + ": cannot write: " + error.message());
  // Set only after a successful rename, so a failed one leaves the temporary for the destructor to
  // remove.
  committed_ = true;
}

}  // namespace hvxhost
