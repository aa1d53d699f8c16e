// Text from files and file names, made safe to print.
#pragma once

#include <string>

namespace hvxhost {

// Whether `bytes` is well-formed UTF-8: shortest forms, no surrogates, at
// most U+10FFFF.
bool IsValidUtf8(const std::string& bytes);

// Valid UTF-8 is kept; control characters and bytes that are not part of a
// UTF-8 sequence are shown as \xNN.
std::string PrintableText(const std::string& bytes);

}  // namespace hvxhost
