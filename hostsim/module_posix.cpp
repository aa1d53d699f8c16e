// Resources of a library without a resource section: its instance handle
// points to the ResourceTable its load-time entry defines.
#include "host/zut_resource_table.h"
#include "hostsim/resources.h"

#include <string_view>

bool hostsim::FindModuleResource(void* instanceHandle, int32_t id, const char16_t* typeName,
                                 ResourceBytes& found) {
  const auto* table = static_cast<const ZUT::ResourceTable*>(instanceHandle);
  const std::u16string_view type(typeName);
  for (size_t i = 0; i < table->count; ++i) {
    const ZUT::ResourceEntry& entry = table->entries[i];
    if (entry.id == id && type == entry.typeName) {
      found = ResourceBytes{entry.data, entry.size};
      return true;
    }
  }
  return false;
}
