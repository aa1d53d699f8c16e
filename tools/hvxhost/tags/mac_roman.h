// Text of AIFF text chunks, which older Mac writers stored in Mac Roman:
// kept as it is where it is valid UTF-8, decoded from Mac Roman otherwise.
#pragma once

#include <string>
#include <string_view>

namespace hvxhost {

// `text` where it is valid UTF-8; else every byte read as Mac Roman.
std::string TextAsUtf8(std::string_view text);

}  // namespace hvxhost
