/*
 * Asks Windows for the path of the running program, doubling the buffer until it fits.
 */
#include "tools/hvxhost/platform/executable_path.h"

#include <windows.h>

#include <vector>

namespace hvxhost {

std::filesystem::path ExecutablePath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    // A truncated path returns the full buffer size, so only a smaller length is complete. From
    // 260, doubling ends at 33280.
    if (length < buffer.size()) return std::filesystem::path(std::wstring(buffer.data(), length));
    if (buffer.size() >= 32768) return {};  // longer than any Windows path
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace hvxhost
