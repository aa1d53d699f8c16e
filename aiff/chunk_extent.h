// Where a chunk lies in the file, and where the one after it begins.
#pragma once

#include "aiff/aiff_layout.h"

#include <cstdint>

namespace aiff {

struct ChunkExtent {
  uint32_t start = 0;   // file offset of the chunk's header
  uint32_t ckSize = 0;  // data bytes after the header, pad byte not counted

  // Header, data and the pad byte that follows odd data, in 64 bits: a size
  // near 2^32 with its header is more than 32 bits hold.
  uint64_t paddedBytes() const { return uint64_t{chunk::kHeaderSize} + ckSize + (ckSize & 1u); }
  // Where the next chunk's header stands: file offsets are 32-bit, so the sum
  // wraps, and a size near 2^32 can land at or before this chunk.
  uint32_t next() const { return static_cast<uint32_t>(start + paddedBytes()); }
  // Header and data, without the pad byte.
  uint64_t bytes() const { return uint64_t{chunk::kHeaderSize} + ckSize; }
};

}  // namespace aiff
