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

// Whether `text` is valid UTF-8 throughout.
bool IsUtf8(std::string_view text);
// Text for a JSON string or a CSV field, which carry any character: the text
// itself where it is valid UTF-8, else its Printable form.
std::string Utf8Text(std::string_view text);
// A path's text (PathText) as people read it: Printable, and where a name can
// hold a backslash (POSIX systems; on Windows it is the separator, and names
// hold no control characters) the backslash doubled, so that no two names
// print the same: "tab<TAB>.aif" as tab\x09.aif, "tab\x09.aif" as tab\\x09.aif.
std::string ShowPathText(std::string_view pathText);
// ShowPathText(PathText(path)).
std::string ShowPath(const std::filesystem::path& path);
// A message without the path it opens with ("PATH: "), as it is or as shown.
std::string WithoutPath(const std::string& message, std::string_view pathText);
// ".png" for "A.PNG"; empty when the extension is not printable ASCII.
std::string LowercaseExtension(const std::filesystem::path& path);

}  // namespace hvxhost
