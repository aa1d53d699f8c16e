#include "tools/hvxhost/platform/long_path_windows.h"

#include <system_error>

namespace hvxhost {

namespace {

// Folders are made only below this length in the plain form, files below 260.
constexpr size_t kPlainLimit = 248;

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

std::wstring LongPath(const std::filesystem::path& path) {
  const std::wstring& plain = path.native();
  if (plain.size() < kPlainLimit || StartsWith(plain, L"\\\\?\\") ||
      StartsWith(plain, L"\\\\.\\")) {
    return plain;
  }
  // The long form is taken as it is: absolute, with backslashes, and with no
  // "." or ".." left to resolve.
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  std::wstring full = (error ? path : absolute).lexically_normal().make_preferred().native();
  if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace hvxhost
