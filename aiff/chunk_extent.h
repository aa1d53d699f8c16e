// Where a chunk lies in the file, and where the one after it begins.
#pragma once

#include "aiff/aiff_layout.h"

#include <cstdint>

namespace aiff {

struct ChunkExtent {
  uint32_t start = 0;   // file offset of the chunk's header
  uint32_t ckSize = 0;  // data bytes after the header, pad byte not counted

  // Header, data and the pad byte that follows odd data. In 64 bits, so that
  // a size near 2^32 cannot carry a walk back to a chunk it has already read.
  uint64_t paddedBytes() const { return uint64_t{chunk::kHeaderSize} + ckSize + (ckSize & 1u); }
  // Where the next chunk's header stands.
  uint64_t next() const { return uint64_t{start} + paddedBytes(); }
  // Header and data, without the pad byte.
  uint64_t bytes() const { return uint64_t{chunk::kHeaderSize} + ckSize; }
};

}  // namespace aiff
