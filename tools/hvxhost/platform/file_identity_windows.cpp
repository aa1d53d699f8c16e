#include "tools/hvxhost/platform/file_identity.h"

#include "tools/hvxhost/platform/long_path_windows.h"

#include <windows.h>

namespace hvxhost {

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
  // Attributes only, and a folder opened as a folder.
  const HANDLE handle = ::CreateFileW(LongPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = ::GetFileInformationByHandle(handle, &information);
  ::CloseHandle(handle);
  if (!known) return std::nullopt;
  return FileIdentity{information.dwVolumeSerialNumber,
                      (uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

bool IsLink(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(LongPath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::filesystem::path SystemPath(const std::filesystem::path& path) { return LongPath(path); }

}  // namespace hvxhost
