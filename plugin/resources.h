// The library's resources, defined once. resources.rc compiles this list into
// the Windows library; on other platforms the load-time entry hands the same
// list to the module object. The resource compiler reads this file too, so it
// holds preprocessor definitions only.
//
// Data is written as byte pairs, DZ_PAIR(first, second), because the resource
// compiler stores raw data as 16-bit little-endian words; every resource here
// has an even size.
#ifndef DZ_PLUGIN_RESOURCES_H
#define DZ_PLUGIN_RESOURCES_H

// US English (1033): LANG_ENGLISH, SUBLANG_ENGLISH_US.
#define DZ_RESOURCE_LANGUAGE_PRIMARY 0x09
#define DZ_RESOURCE_LANGUAGE_SUB 0x01

// X(type, id, data...)
#define DZ_RESOURCES(X)                                                         \
  /* Read by the host: two zero bytes, then "AIFC" as a little-endian 32-bit    \
     value. */                                                                  \
  X(IMPT, 1000, DZ_PAIR(0x00, 0x00), DZ_PAIR(0x43, 0x46), DZ_PAIR(0x49, 0x41))  \
  /* Read by the host: two zero bytes, then "IMPT" likewise. */                 \
  X(TYPE, 1000, DZ_PAIR(0x00, 0x00), DZ_PAIR(0x54, 0x50), DZ_PAIR(0x4D, 0x49))  \
  /* Read by DescribeFormat: "aif", "aiff", each NUL-terminated, and the NUL    \
     that ends the list. */                                                     \
  X(TEXT, 10000, DZ_PAIR(0x61, 0x69), DZ_PAIR(0x66, 0x00), DZ_PAIR(0x61, 0x69), \
    DZ_PAIR(0x66, 0x66), DZ_PAIR(0x00, 0x00))

// The version resource's internal name.
#define DZ_INTERNAL_NAME "DeduroziZodi"

#endif
