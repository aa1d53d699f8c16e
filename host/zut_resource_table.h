// How a library on a platform without resource sections carries resources:
// its instance handle, as passed to ZUT::Module::Create, points to a
// ResourceTable that lives as long as the library is loaded.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ZUT {

struct ResourceEntry {
  const char16_t* typeName;  // NUL-terminated
  int32_t id;
  const unsigned char* data;
  int32_t size;  // bytes
};

struct ResourceTable {
  const ResourceEntry* entries;
  size_t count;
};

}  // namespace ZUT
