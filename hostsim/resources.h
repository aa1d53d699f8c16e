// The platform's lookup of a library's resources, behind ZUT::Module.
#pragma once

#include <cstdint>

namespace hostsim {

struct ResourceBytes {
  const void* data = nullptr;
  int32_t size = 0;
};

// The resource of that id and type name in the library of `instanceHandle`;
// false when it has none.
bool FindModuleResource(void* instanceHandle, int32_t id, const char16_t* typeName,
                        ResourceBytes& found);

}  // namespace hostsim
