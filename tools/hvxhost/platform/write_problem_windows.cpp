#include "tools/hvxhost/platform/write_problem.h"

#include "tools/hvxhost/platform/long_path_windows.h"
#include "tools/hvxhost/text/path_text.h"

#include <windows.h>

namespace hvxhost {

namespace {

std::string Named(const std::filesystem::path& folder) { return "'" + ShowPath(folder) + "'"; }

}  // namespace

std::string WriteProblem(const std::filesystem::path& folder, uint64_t bytesNeeded) {
  const std::wstring path = LongPath(folder);
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return "no such folder " + Named(folder);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return Named(folder) + " is not a folder";
  ULARGE_INTEGER available{};
  if (bytesNeeded > 0 && ::GetDiskFreeSpaceExW(path.c_str(), &available, nullptr, nullptr) &&
      available.QuadPart < bytesNeeded) {
    return "not enough space on the device of the folder " + Named(folder) + " (" +
           std::to_string(available.QuadPart) + " bytes free, " + std::to_string(bytesNeeded) +
           " needed)";
  }
  // Whether a file may be made there is known only by trying: the folder's
  // read-only attribute does not forbid it.
  return "";
}

}  // namespace hvxhost
