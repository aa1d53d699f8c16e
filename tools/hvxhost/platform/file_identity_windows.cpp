#include "tools/hvxhost/platform/file_identity.h"

#include "tools/hvxhost/platform/file_index_windows.h"
#include "tools/hvxhost/platform/long_path_windows.h"

#include <windows.h>
#include <winternl.h>

namespace hvxhost {

namespace fs = std::filesystem;

namespace {

std::error_code LastError() {
  return std::error_code(static_cast<int>(::GetLastError()), std::system_category());
}

// Opened for its attributes only, through links, a folder as a folder.
HANDLE OpenToLook(const fs::path& path) {
  // The share flags let others read, write or delete the file meanwhile. CreateFileW opens a
  // folder only with FILE_FLAG_BACKUP_SEMANTICS.
  return ::CreateFileW(LongPath(path).c_str(), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::optional<BY_HANDLE_FILE_INFORMATION> InformationOf(const fs::path& path) {
  const HANDLE handle = OpenToLook(path);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = ::GetFileInformationByHandle(handle, &information);
  ::CloseHandle(handle);
  if (!known) return std::nullopt;
  return information;
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const fs::path& path) {
  const auto information = InformationOf(path);
  if (!information) return std::nullopt;
  return FileIdentity{information->dwVolumeSerialNumber,
                      (uint64_t{information->nFileIndexHigh} << 32) | information->nFileIndexLow};
}

std::optional<uint64_t> FileIndexOfHandle(void* handle) {
  // Looked up rather than imported, so that the program needs no DLL beyond
  // kernel32.
  using Query = NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, FILE_INFORMATION_CLASS);
  static const auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
  IO_STATUS_BLOCK status{};
  FILE_INTERNAL_INFORMATION information{};
  if (query == nullptr || !NT_SUCCESS(query(handle, &status, &information, sizeof information,
                                            FileInternalInformation))) {
    return std::nullopt;
  }
  return static_cast<uint64_t>(information.IndexNumber.QuadPart);
}

std::optional<uint64_t> FileIndexOf(const fs::path& path) {
  const HANDLE handle = OpenToLook(path);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const auto index = FileIndexOfHandle(handle);
  ::CloseHandle(handle);
  return index;
}

std::optional<FileIdentity> IdentityWithin(const fs::path& folder, const FileIdentity& parent) {
  const auto index = FileIndexOf(folder);
  if (!index) return std::nullopt;
  return FileIdentity{parent.volume, *index};
}

std::optional<uint64_t> LinkCountOf(const fs::path& path) {
  const auto information = InformationOf(path);
  if (!information) return std::nullopt;
  return information->nNumberOfLinks;
}

std::vector<fs::path> FolderEntries(const fs::path& folder, std::error_code& error) {
  std::vector<fs::path> entries;
  std::wstring pattern = LongPath(folder);
  if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    // This code means that nothing matched the pattern, so the folder counts as empty and not as
    // unreadable.
    if (::GetLastError() != ERROR_FILE_NOT_FOUND) error = LastError();
    return entries;
  }
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") entries.push_back(folder / name);
  } while (::FindNextFileW(search, &found));
  // The loop also ends when reading fails; only this code marks the real end. It is read before
  // FindClose, which could replace it.
  if (::GetLastError() != ERROR_NO_MORE_FILES) error = LastError();
  ::FindClose(search);
  return entries;
}

fs::file_status EntryStatus(const fs::path& path, bool followLinks, std::error_code& error) {
  error.clear();
  const DWORD attributes = ::GetFileAttributesW(LongPath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // What Wine answers for a pipe, a socket or a device of the system below.
    if (::GetLastError() == ERROR_INVALID_PARAMETER) return fs::file_status(fs::file_type::unknown);
    error = LastError();
    return fs::file_status(fs::file_type::not_found);
  }
  DWORD seen = attributes;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    if (!followLinks) return fs::file_status(fs::file_type::symlink);
    const HANDLE handle = OpenToLook(path);
    if (handle == INVALID_HANDLE_VALUE) {
      error = LastError();
      return fs::file_status(fs::file_type::not_found);
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (::GetFileInformationByHandle(handle, &information)) seen = information.dwFileAttributes;
    ::CloseHandle(handle);
  }
  if (seen & FILE_ATTRIBUTE_DIRECTORY) return fs::file_status(fs::file_type::directory);
  // A name in a folder that is no link names a file on disk: Wine answers
  // for a pipe, a socket or a device above, and Windows keeps none in a
  // folder. Opening every file of a library to ask again would cost a round
  // trip to the Wine server each; what a link leads to is asked.
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return fs::file_status(fs::file_type::regular);
  // A pipe, a socket or a device is no file on disk.
  const HANDLE handle = OpenToLook(path);
  if (handle == INVALID_HANDLE_VALUE) return fs::file_status(fs::file_type::regular);
  const DWORD type = ::GetFileType(handle);
  ::CloseHandle(handle);
  return fs::file_status(type == FILE_TYPE_DISK ? fs::file_type::regular : fs::file_type::unknown);
}

}  // namespace hvxhost
