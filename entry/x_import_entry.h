// The plug-in's one export.
#pragma once

#include "host/compiler.h"
#include "host/entry_point.h"

#include <cstdint>
#include <type_traits>

extern "C" DZ_EXPORT int32_t xImportEntry(uint32_t selector, void* stdParms, intptr_t param1,
                                          intptr_t param2);

// Stops the build if the export's signature drifts from the function pointer type that callers
// such as Session use.
static_assert(std::is_same_v<decltype(&xImportEntry), XImportEntryFn>);
