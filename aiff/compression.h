// AIFF-C compression types: one table of code, name and how the plug-in takes
// it, for the reader, the trim and hvxhost alike.
#pragma once

#include <cstdint>

namespace aiff {

// How the samples are stored, from the form type and the compression type.
enum class Compression : uint8_t {
  None,         // integers: an AIFF file, or AIFF-C "NONE" or without a type
  Float32,      // AIFF-C "fl32"
  Unsupported,  // AIFF-C with any other type
  UnknownForm,  // a form type other than AIFF and AIFF-C
};

// How an AIFF-C file with this compression type is read: zero, the type of a
// COMM chunk too short to hold one, is uncompressed.
Compression ClassifyCompression(uint32_t code);

// "µ-law" for 'ulaw'; "unknown type" for one the table does not
// hold, so that no type goes unnamed.
const char* CompressionName(uint32_t code);

}  // namespace aiff
