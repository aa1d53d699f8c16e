// The signature of the plug-in's one export, xImportEntry: the plug-in
// defines it, and a host calls it through a pointer of this type.
#pragma once

#include <cstdint>

using XImportEntryFn = int32_t (*)(uint32_t selector, void* stdParms, intptr_t param1,
                                   intptr_t param2);
