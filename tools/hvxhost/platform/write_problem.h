// Why a file cannot be written in a folder, in the system's words, naming the
// folder: what a failed write or create is explained with.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace hvxhost {

// "no such folder 'x'", "'x' is not a folder", "the folder 'x' is on a
// read-only file system", "no permission to write in the folder 'x'", and
// with a size also "not enough space on the device of the folder 'x' (N
// bytes free, N needed)"; empty when none of these is so.
std::string WriteProblem(const std::filesystem::path& folder, uint64_t bytesNeeded = 0);

// The folder a file is made in: its parent, or "." for a bare name.
inline std::filesystem::path FolderOf(const std::filesystem::path& file) {
  return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

}  // namespace hvxhost
