/* Control interface of the host stand-in, for hosts and tests: the feature
 * answer, localized texts, module resources, fault injection in the file
 * service, and loading a plug-in library the way a host does. */
#ifndef HOSTSIM_CONTROL_H
#define HOSTSIM_CONTROL_H

#include <stdint.h>

#if defined(_WIN32)
#  if defined(HOSTSIM_BUILDING)
#    define HOSTSIM_C_API __declspec(dllexport)
#  else
#    define HOSTSIM_C_API __declspec(dllimport)
#  endif
#else
#  define HOSTSIM_C_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* File operations, as counted and failed by the fault injection. */
enum {
  HOSTSIM_OP_ANY = 0, /* every kind below, counted together */
  HOSTSIM_OP_CREATE = 1,
  HOSTSIM_OP_DELETE = 2,
  HOSTSIM_OP_SEEK = 3,
  HOSTSIM_OP_READ = 4,
  HOSTSIM_OP_WRITE = 5
};

/* What HVX::Feature::MultipleSequences answers: 0 false (the default), else
 * true. Also restarts the count of questions. */
HOSTSIM_C_API void hostsim_set_multiple_sequences(int answer);
/* How often HVX::Feature::MultipleSequences was asked since the answer was set. */
HOSTSIM_C_API uint32_t hostsim_multiple_sequences_asked(void);

/* Display text for a localization key path (the key text before its "="); a
 * null text removes the setting, so the default wording is answered again. */
HOSTSIM_C_API void hostsim_set_localized_text(const char* keyPath, const char* utf8Text);

/* Modules: with `hidden` non-zero, every module answers as if it had no
 * resource of that type name (UTF-8) and id; 0 shows it again. */
HOSTSIM_C_API void hostsim_set_resource_hidden(const char* typeName, int32_t id, int hidden);
/* With `fails` non-zero, ZUT::Module::Create fails and creates nothing. */
HOSTSIM_C_API void hostsim_set_module_create_fails(int fails);
/* Module objects created and not yet deleted. */
HOSTSIM_C_API int32_t hostsim_live_modules(void);
/* Resource data loaded and not yet released. */
HOSTSIM_C_API int32_t hostsim_resources_held(void);

/* Clears every fault and restarts the operation counters. */
HOSTSIM_C_API void hostsim_fault_reset(void);
/* The nth operation of kind `op` after the last reset (counted from 1) fails
 * with `result`, which must be negative. One such rule is kept at a time. */
HOSTSIM_C_API void hostsim_fault_fail(int op, uint32_t nth, int32_t result);
/* The nth read after the last reset delivers at most `maxBytes` bytes. */
HOSTSIM_C_API void hostsim_fault_short_read(uint32_t nth, uint32_t maxBytes);
/* Operations of kind `op` performed since the last reset. */
HOSTSIM_C_API uint32_t hostsim_fault_count(int op);
/* File objects constructed and not yet destroyed. */
HOSTSIM_C_API int32_t hostsim_live_files(void);

/* Loads a library by UTF-8 path; null on failure. */
HOSTSIM_C_API void* hostsim_library_open(const char* utf8Path);
HOSTSIM_C_API void* hostsim_library_symbol(void* library, const char* name);
/* 0 on success. */
HOSTSIM_C_API int hostsim_library_close(void* library);
/* 1 if closing the last load of a library unloads it; 0 in builds that keep
 * closed libraries mapped. */
HOSTSIM_C_API int hostsim_library_close_unloads(void);

#ifdef __cplusplus
}
#endif

#endif
