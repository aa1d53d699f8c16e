// UTF-8 text in the UTF-16 that Windows' wide functions take.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace hvxhost {

inline std::wstring WideText(std::string_view utf8) {
  const int size = static_cast<int>(utf8.size());
  const int count = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(std::max(count, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), count);
  return wide;
}

}  // namespace hvxhost
