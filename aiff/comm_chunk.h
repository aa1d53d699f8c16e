// The COMM chunk decoded once, for the reader and the trim alike, so that
// both take a file's frames to be the same.
#pragma once

#include "aiff/compression.h"

#include <cstdint>

namespace aiff {

struct CommChunk {
  uint32_t ckSize = 0;
  int16_t numChannels = 0;  // at least 1 once decoded
  uint32_t numSampleFrames = 0;
  int16_t sampleSize = 0;  // bits, at least 1 once decoded, any value for "fl32"
  double sampleRate = 0.0;
  uint32_t compressionType = 0;  // bytes the chunk does not hold read as zero
  // Derived from the fields above.
  Compression compression = Compression::None;
  uint32_t sampleBytes = 0;  // stored width: whole bytes, 4 for "fl32"; 1 to 4096
  uint32_t frameBytes = 0;   // sampleBytes x numChannels: 1 to 2^27
};

// Why a COMM chunk cannot be decoded: neither a reader nor a copy can be
// built on such a chunk.
enum class CommFault : uint8_t {
  None,
  TooShort,      // ckSize below 18: too short to hold its fields
  TooLarge,      // ckSize above 64 KiB: larger than any real one
  CutShort,      // the bytes end inside a field that counts
  NoChannels,    // numChannels 0 or negative
  NoSampleBits,  // sampleSize 0 or negative in an integer format
};

// Decodes a COMM chunk from its first `count` bytes, header included, in a
// file of form type `formType`. After TooShort or TooLarge only ckSize is
// set; after NoChannels or NoSampleBits the stored fields are, the derived
// ones are not; after CutShort nothing else is.
CommFault DecodeComm(uint32_t formType, const uint8_t* bytes, uint32_t count, CommChunk& comm);

}  // namespace aiff
