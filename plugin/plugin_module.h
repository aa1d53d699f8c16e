// The plug-in's module object, through which it reads its own resources.
// Written only by the load-time entry and at unload; empty if the module
// could not be created.
#pragma once

#include "host/zut_module.h"

extern ZUT::ObjectPtr<ZUT::Module, ZUT::AtomicValue> pluginModule;
