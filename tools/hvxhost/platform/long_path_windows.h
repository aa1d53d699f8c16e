// Windows paths past the old limit of 260 characters: the same path in the
// form that the file functions take at any length.
#pragma once

#include <filesystem>
#include <string>

namespace hvxhost {

// "\\?\C:\a\b" or "\\?\UNC\server\share\b" for a path too long for the
// plain form; a shorter path as it is, so that NUL and CON stay devices.
std::wstring LongPath(const std::filesystem::path& path);

}  // namespace hvxhost
