#include "hostsim/hostsim_control.h"

#include <dlfcn.h>

namespace {

// Under AddressSanitizer a closed library stays mapped, so that a leak report
// at exit can still name the plug-in's functions.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kKeepMapped = RTLD_NODELETE;
#elif defined(__has_feature)
#  if __has_feature(address_sanitizer)
constexpr int kKeepMapped = RTLD_NODELETE;
#  else
constexpr int kKeepMapped = 0;
#  endif
#else
constexpr int kKeepMapped = 0;
#endif

}  // namespace

extern "C" {

void* hostsim_library_open(const char* utf8Path) {
  return ::dlopen(utf8Path, RTLD_NOW | RTLD_LOCAL | kKeepMapped);
}

void* hostsim_library_symbol(void* library, const char* name) { return ::dlsym(library, name); }

int hostsim_library_close(void* library) { return ::dlclose(library); }

int hostsim_library_close_unloads(void) { return kKeepMapped == 0 ? 1 : 0; }

}  // extern "C"
