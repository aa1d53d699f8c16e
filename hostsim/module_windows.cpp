// Resources of a Windows library, from its resource section.
#include "hostsim/resources.h"

#include <windows.h>

bool hostsim::FindModuleResource(void* instanceHandle, int32_t id, const char16_t* typeName,
                                 ResourceBytes& found) {
  // Resource ids are 16-bit; an empty type name names nothing.
  if (id <= 0 || id > 0xFFFF || typeName[0] == u'\0') return false;
  const auto module = static_cast<HMODULE>(instanceHandle);
  const HRSRC info =
      ::FindResourceW(module, MAKEINTRESOURCEW(id), reinterpret_cast<const wchar_t*>(typeName));
  if (info == nullptr) return false;
  const DWORD size = ::SizeofResource(module, info);
  const HGLOBAL loaded = ::LoadResource(module, info);
  const void* data = loaded != nullptr ? ::LockResource(loaded) : nullptr;
  if (data == nullptr || size > 0x7FFFFFFF) return false;
  found = ResourceBytes{data, static_cast<int32_t>(size)};
  return true;
}
