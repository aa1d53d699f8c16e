/*
 * Reads the link /proc/self/exe, which Linux points at the running program; any error gives an
 * empty path.
 */
#include "tools/hvxhost/platform/executable_path.h"

#include <system_error>

namespace hvxhost {

std::filesystem::path ExecutablePath() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : path;
}

}  // namespace hvxhost
