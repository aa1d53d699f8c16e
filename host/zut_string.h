// The host's UTF-16 string and the narrowing it offers.
#pragma once

#include "host/host_api.h"

#include <string>

namespace ZUT {

// A string of 16-bit code units; paths in host records are of this kind.
using UTF16String = std::u16string;

// Narrows host UTF-16 text to an 8-bit string (UTF-8).
HOST_API std::string MakeStdString(const UTF16String& text);

}  // namespace ZUT
