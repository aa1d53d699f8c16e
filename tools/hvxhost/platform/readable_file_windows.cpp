#include "tools/hvxhost/platform/readable_file.h"

#include "tools/hvxhost/platform/file_index_windows.h"
#include "tools/hvxhost/platform/long_path_windows.h"

#include <windows.h>

#include <system_error>

namespace hvxhost {

ReadableFile::ReadableFile(const std::filesystem::path& path) : reach_(LongPath(path)) {
  // Attributes only: a device or a pipe is looked at, never read. Shared for
  // reading and writing but not for deleting, so that the name keeps leading
  // to this file while it is held.
  const HANDLE handle =
      ::CreateFileW(reach_.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    error_ = std::error_code(static_cast<int>(error), std::system_category());
    problem_ = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                   ? std::string("no such file")
                   : error_.message();
    return;
  }
  handle_ = reinterpret_cast<intptr_t>(handle);
  opened_ = true;
  ++openings_;
  // The standard information, not GetFileInformationByHandle's: that asks
  // for the volume's serial number too, which under Wine is a round trip to
  // the mount manager for every file.
  FILE_STANDARD_INFO information{};
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    problem_ = kNotRegular;
  } else if (!::GetFileInformationByHandleEx(handle, FileStandardInfo, &information,
                                             sizeof information)) {
    problem_ = std::system_category().message(static_cast<int>(::GetLastError()));
  } else if (information.Directory) {
    problem_ = "is a directory";
  } else {
    size_ = static_cast<uint64_t>(information.EndOfFile.QuadPart);
  }
}

std::optional<uint64_t> ReadableFile::index() const {
  if (handle_ == -1) return std::nullopt;
  return FileIndexOfHandle(reinterpret_cast<HANDLE>(handle_));
}

ReadableFile::~ReadableFile() {
  if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

}  // namespace hvxhost
