// Linkage of the host's libraries as the plug-in sees them: everything the
// stand-in implements is imported from its shared library.
#pragma once

#if defined(_WIN32)
#  if defined(HOSTSIM_BUILDING)
#    define HOST_API __declspec(dllexport)
#  else
#    define HOST_API __declspec(dllimport)
#  endif
#else
#  define HOST_API __attribute__((visibility("default")))
#endif
