// The chunk walk over an AIFF or AIFF-C file. Searches answer 0 for not
// found, a negative read failure unchanged, or a positive file offset.
#pragma once

#include "host/zut_file.h"

#include <cstdint>

// Offset of the first chunk, in walk order, whose identifier is `id`; reads
// `byteCount` (at least 8) bytes into `image` at every chunk start.
int32_t FindChunk(ZUT::File& file, uint32_t id, uint8_t* image, uint32_t byteCount);

// The FORM header's form type.
uint32_t ReadFormType(ZUT::File& file);

// Fills a 32-byte COMM image; 0 when found or not found, negative on a failed read.
int32_t ReadCommonChunk(ZUT::File& file, uint8_t* image);

// File offset of the first sample frame; 0 without an SSND chunk.
int32_t FindSoundDataOffset(ZUT::File& file);
