// The plug-in's searches of an AIFF or AIFF-C file, by the chunk walk over its
// ZUT::File. Searches answer 0 for not found, a negative read failure
// unchanged, or a positive file offset (a chunk at 2^31 or beyond comes back
// negative, so it reads as a failure).
#pragma once

#include "host/zut_file.h"

#include <cstdint>

namespace aiff {

// Walks from the first chunk to the first whose identifier is `id`, looking
// at `byteCount` (8 to 16384) bytes at every chunk start, which are read
// many chunks at a time; `image` receives the found chunk's. After a
// short read the image holds the bytes that read delivered followed by
// zeros, never a previous chunk's bytes; a chunk read short (the end of the
// file) is not found.
int32_t FindChunk(ZUT::File& file, uint32_t id, uint8_t* image, uint32_t byteCount);

// The FORM header's form type; bytes the file does not deliver read as zero.
uint32_t ReadFormType(ZUT::File& file);

// The COMM chunk: found by the walk, or delivered by its last, short read at
// the end of the file. `imageBytes` tells how many image bytes are the
// chunk's, as far as the file delivered them; the rest are zero.
struct CommonChunk {
  int32_t result = 0;  // 0, or the negative failure of a read
  bool found = false;
  uint32_t offset = 0;
  uint32_t imageBytes = 0;
};

// Fills a 32-byte COMM image; bytes that are not the chunk's read as zero, so
// an 18-byte chunk has no compression type.
CommonChunk LocateCommonChunk(ZUT::File& file, uint8_t* image);

// LocateCommonChunk's result alone: 0 when found or not found, negative on a
// failed read.
int32_t ReadCommonChunk(ZUT::File& file, uint8_t* image);

// File offset of the first sample frame; 0 without an SSND chunk.
int32_t FindSoundDataOffset(ZUT::File& file);

}  // namespace aiff
