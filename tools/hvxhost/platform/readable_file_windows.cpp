#include "tools/hvxhost/platform/readable_file.h"

#include "tools/hvxhost/platform/file_index_windows.h"
#include "tools/hvxhost/platform/long_path_windows.h"

#include <windows.h>

#include <algorithm>
#include <system_error>

namespace hvxhost {

ReadableFile::ReadableFile(const std::filesystem::path& path, FileUse use)
    : reach_(LongPath(path)) {
  // A file to be read is opened for reading at once, shared only for
  // reading, as the plug-in's own open shares it; a device's driver is asked
  // to open either way, and it is never read. Where that open is refused (a
  // writer holds the file, or it may not be read), it is only looked at, and
  // the reading open that follows says why.
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (use == FileUse::Read) {
    handle = ::CreateFileW(reach_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  }
  const bool reading = handle != INVALID_HANDLE_VALUE;
  // Attributes only: a device or a pipe is looked at, never read. Shared for
  // reading and writing but not for deleting, so that the name keeps leading
  // to this file while it is held.
  if (!reading) {
    handle = ::CreateFileW(reach_.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  }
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
    if (reading) reader_ = handle_;
  }
}

std::optional<uint64_t> ReadableFile::index() const {
  if (handle_ == -1) return std::nullopt;
  return FileIndexOfHandle(reinterpret_cast<HANDLE>(handle_));
}

ReadableFile::~ReadableFile() {
  if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

size_t ReadableFile::Read(uint64_t offset, void* bytes, size_t count) const {
  // Moved to, then read: a read at an offset given with it would cost Wine a
  // request to its server besides.
  const auto handle = reinterpret_cast<HANDLE>(reader_);
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  if (!::SetFilePointerEx(handle, at, nullptr, FILE_BEGIN)) return 0;
  size_t done = 0;
  while (done < count) {
    DWORD got = 0;
    const auto wanted = static_cast<DWORD>(std::min<size_t>(count - done, 1u << 30));
    if (!::ReadFile(handle, static_cast<char*>(bytes) + done, wanted, &got, nullptr) || got == 0) {
      break;
    }
    done += got;
  }
  return done;
}

}  // namespace hvxhost
