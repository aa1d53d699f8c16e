// UTF-16 and UTF-8 conversions of the stand-in.
#pragma once

#include "host/zut_string.h"

#include <string>

namespace hostsim {

// False for a lone surrogate when `strict`; otherwise it becomes U+FFFD.
bool Utf16ToUtf8(const ZUT::UTF16String& in, std::string& out, bool strict);
// Invalid bytes become U+FFFD.
ZUT::UTF16String Utf8ToUtf16(const std::string& in);

}  // namespace hostsim
