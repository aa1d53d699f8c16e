// Paths as the user gives them and as hvxhost prints them. Arguments are the
// system's bytes on POSIX systems and UTF-8 on Windows (main widens nothing
// itself: it takes the wide command line and passes UTF-8 on).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace hvxhost {

std::filesystem::path PathFromArgument(const std::string& argument);

// The path as hvxhost's own text: its bytes on POSIX systems, UTF-8 on
// Windows. Never throws; what cannot be converted becomes '?'.
std::string PathText(const std::filesystem::path& path);

// Text safe for a terminal and for UTF-8 readers: bytes that are not valid
// UTF-8 and control characters become \xNN, so a name of any bytes prints.
std::string Printable(std::string_view text);

// Printable(PathText(path)).
std::string ShowPath(const std::filesystem::path& path);
// ".png" for "A.PNG"; empty when the extension is not printable ASCII.
std::string LowercaseExtension(const std::filesystem::path& path);

}  // namespace hvxhost
