#include "plugin/plugin_module.h"

// Constant-initialised, so it is empty before any load-time code runs; its
// destructor releases the module when the library is unloaded.
constinit ZUT::ObjectPtr<ZUT::Module, ZUT::AtomicValue> pluginModule;
