#include "tools/hvxhost/output/replace_file.h"

#include "tools/hvxhost/platform/long_path_windows.h"

#include <windows.h>

#include <cerrno>
#include <system_error>

namespace hvxhost {

namespace fs = std::filesystem;

namespace {

std::string Reason(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
      return std::generic_category().message(EACCES);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "it is open in another program";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return "it has come to exist meanwhile, and is not written over";
    default:
      return std::system_category().message(static_cast<int>(error));
  }
}

bool Flush(const std::wstring& path) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool flushed = ::FlushFileBuffers(file) != 0;
  ::CloseHandle(file);
  return flushed;
}

}  // namespace

std::string PutInPlace(const fs::path& finished, const fs::path& target, bool mayReplace) {
  const std::wstring from = LongPath(finished);
  const std::wstring to = LongPath(target);
  if (!Flush(from)) return "cannot write: " + Reason(::GetLastError());
  // ReplaceFileW gives the new file the old one's attributes, ACLs, streams
  // and the time it was made; where it cannot (a file system without them),
  // a plain move.
  const DWORD attributes = ::GetFileAttributesW(to.c_str());
  if (mayReplace && attributes != INVALID_FILE_ATTRIBUTES) {
    // A read-only file (replaced only when forced) is not replaced as it
    // is: it is read-only again once it is the new file.
    const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (readOnly) ::SetFileAttributesW(to.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
    const bool replaced =
        ::ReplaceFileW(to.c_str(), from.c_str(), nullptr,
                       REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                       nullptr) != 0;
    const DWORD error = ::GetLastError();
    if (replaced) Flush(to);
    if (readOnly) {
      ::SetFileAttributesW(to.c_str(), ::GetFileAttributesW(to.c_str()) | FILE_ATTRIBUTE_READONLY);
    }
    if (replaced) return "";
    if (error != ERROR_INVALID_PARAMETER && error != ERROR_NOT_SUPPORTED &&
        error != ERROR_INVALID_FUNCTION) {
      return "cannot write: " + Reason(error);
    }
  }
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (mayReplace ? MOVEFILE_REPLACE_EXISTING : 0);
  if (::MoveFileExW(from.c_str(), to.c_str(), flags) == 0) {
    return "cannot write: " + Reason(::GetLastError());
  }
  return "";
}

}  // namespace hvxhost
