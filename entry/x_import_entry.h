// The plug-in's one export.
#pragma once

#include "host/compiler.h"

#include <cstdint>

extern "C" DZ_EXPORT int32_t xImportEntry(uint32_t selector, void* stdParms,
                                          intptr_t param1, intptr_t param2);

using XImportEntryFn = int32_t (*)(uint32_t, void*, intptr_t, intptr_t);
