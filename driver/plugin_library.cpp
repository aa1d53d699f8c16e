/*
 * Opens the library and looks up its entry, which stays null when opening fails; the destructor
 * closes only what was opened.
 */
#include "driver/plugin_library.h"

#include "hostsim/hostsim_control.h"

namespace driver {

PluginLibrary::PluginLibrary(const std::string& utf8Path) {
  library_ = hostsim_library_open(utf8Path.c_str());
  if (library_ != nullptr) {
    entry_ = reinterpret_cast<XImportEntryFn>(hostsim_library_symbol(library_, "xImportEntry"));
  }
}

PluginLibrary::~PluginLibrary() {
  if (library_ != nullptr) hostsim_library_close(library_);
}

}  // namespace driver
