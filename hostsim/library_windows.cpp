/*
 * Loads, queries and frees libraries through the Win32 loader, with UTF-8 paths converted to
 * UTF-16 first.
 */
#include "hostsim/hostsim_control.h"
#include "hostsim/text.h"

#include <windows.h>

#include <algorithm>
#include <string>

extern "C" {

void* hostsim_library_open(const char* utf8Path) {
  if (utf8Path == nullptr) return nullptr;
  std::wstring path;
  for (char16_t unit : hostsim::Utf8ToUtf16(utf8Path)) path += static_cast<wchar_t>(unit);
  // The loader takes backslashes only.
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return ::LoadLibraryW(path.c_str());
}

void* hostsim_library_symbol(void* library, const char* name) {
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
}

// FreeLibrary returns nonzero on success, the reverse of this interface, hence the mapping to 0
// and -1.
int hostsim_library_close(void* library) {
  return ::FreeLibrary(static_cast<HMODULE>(library)) ? 0 : -1;
}

// Nothing here keeps a freed library mapped, so the answer is fixed.
int hostsim_library_close_unloads(void) { return 1; }

}  // extern "C"
