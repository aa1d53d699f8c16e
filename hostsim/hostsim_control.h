/* Control interface of the host stand-in, for hosts and tests: the feature
 * answer, localized texts, module resources, fault injection in the file
 * service, and loading a plug-in library the way a host does. Every function
 * may be called from any thread, also while other threads use the services. */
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
  HOSTSIM_OP_WRITE = 5,
  HOSTSIM_OP_CLOSE = 6 /* of a file object that holds an open file */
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

/* Fault injection. Operations of each kind are numbered from 1 after the last
 * reset, across every file object and thread. At most one failure rule and
 * one short rule hold at a time; setting one replaces the earlier of its
 * sort, and where both cover an operation the failure wins. A `times` of 0
 * means every operation from the nth on (a persistent fault). */

/* Clears every fault and restarts the operation counters. */
HOSTSIM_C_API void hostsim_fault_reset(void);
/* Operations nth .. nth + times - 1 of kind `op` (HOSTSIM_OP_ANY counts every
 * kind together) fail with `result`, which must be negative (-1 otherwise),
 * and do nothing: a failed read or write moves no byte. A failed close still
 * closes the file, as a system's close does: only the answer fails. */
HOSTSIM_C_API void hostsim_fault_fail_run(int op, uint32_t nth, uint32_t times, int32_t result);
/* Reads (HOSTSIM_OP_READ) or writes (HOSTSIM_OP_WRITE) nth .. nth + times - 1
 * move at most `maxBytes` bytes and still succeed: a read delivers fewer bytes
 * than asked as if at the end of the file (0: an empty read), a write writes
 * only that many and says so in its bytes written. Other kinds are ignored. */
HOSTSIM_C_API void hostsim_fault_short_run(int op, uint32_t nth, uint32_t times, uint32_t maxBytes);
/* hostsim_fault_fail_run(op, nth, 1, result): the nth operation alone fails. */
HOSTSIM_C_API void hostsim_fault_fail(int op, uint32_t nth, int32_t result);
/* hostsim_fault_short_run(HOSTSIM_OP_READ, nth, 1, maxBytes). */
HOSTSIM_C_API void hostsim_fault_short_read(uint32_t nth, uint32_t maxBytes);
/* Operations of kind `op` performed since the last reset, failed ones included. */
HOSTSIM_C_API uint32_t hostsim_fault_count(int op);
/* File objects constructed and not yet destroyed. */
HOSTSIM_C_API int32_t hostsim_live_files(void);

/* A file the host has open already for reading, shared for reading alone (a
 * descriptor on POSIX systems, a HANDLE on Windows), lent to the file
 * service on this thread: an open on this thread of exactly `utf16Path`
 * (NUL-terminated UTF-16) for reading, sharing reading, of a file that
 * exists, takes it at its start instead of opening the file again, and its
 * close gives it back open. One file object holds it at a time; other opens
 * open the file as usual. The host keeps it open until the file object that
 * took it is closed. 0 when lent, -1 when there was no memory to. */
HOSTSIM_C_API int hostsim_lend_file(const uint16_t* utf16Path, intptr_t handle);
/* Ends this thread's lend of `handle`: no open takes it any longer. */
HOSTSIM_C_API void hostsim_withdraw_file(intptr_t handle);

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
