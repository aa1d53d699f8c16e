// Load-time entry where libraries have no resource section: the module
// object is created over a table of the resources of resources.h, and the
// table's address serves as the instance handle.
#include "host/zut_resource_table.h"
#include "plugin/plugin_module.h"
#include "plugin/resources.h"

#include <iterator>

namespace {

#define DZ_PAIR(first, second) first, second
#define DZ_RESOURCE_BYTES(type, id, ...) constexpr unsigned char k##type[] = {__VA_ARGS__};
#define DZ_RESOURCE_ENTRY(type, id, ...) \
  ZUT::ResourceEntry{u"" #type, id, k##type, static_cast<int32_t>(sizeof(k##type))},

DZ_RESOURCES(DZ_RESOURCE_BYTES)
constexpr ZUT::ResourceEntry kEntries[] = {DZ_RESOURCES(DZ_RESOURCE_ENTRY)};
constexpr ZUT::ResourceTable kResources = {kEntries, std::size(kEntries)};

#undef DZ_RESOURCE_ENTRY
#undef DZ_RESOURCE_BYTES
#undef DZ_PAIR

// Runs when the library is loaded, as the initializer of a namespace-scope
// object; pluginModule is constant-initialized, so it is ready before. A
// failure leaves pluginModule empty; the library loads all the same.
bool LibraryLoaded() {
  ZUT::Module::Create(const_cast<ZUT::ResourceTable*>(&kResources), pluginModule);
  return true;
}
[[maybe_unused]] const bool kLoaded = LibraryLoaded();

}  // namespace
