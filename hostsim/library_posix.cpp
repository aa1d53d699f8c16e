#include "hostsim/hostsim_control.h"

#include <dlfcn.h>

extern "C" {

void* hostsim_library_open(const char* utf8Path) { return ::dlopen(utf8Path, RTLD_NOW | RTLD_LOCAL); }

void* hostsim_library_symbol(void* library, const char* name) { return ::dlsym(library, name); }

int hostsim_library_close(void* library) { return ::dlclose(library); }

}  // extern "C"
