// Linkage of the host's libraries as the plug-in sees them: everything the
// stand-in implements is imported from its shared library.
#pragma once

#include "host/compiler.h"

#if defined(HOSTSIM_BUILDING)
#  define HOST_API DZ_EXPORT
#else
#  define HOST_API DZ_IMPORT
#endif
