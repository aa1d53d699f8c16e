// The chunk walk, over any byte source: the plug-in walks its ZUT::File, and
// hvxhost its own reading of the same file, by this one rule.
#pragma once

#include "aiff/aiff_layout.h"
#include "aiff/big_endian.h"
#include "aiff/chunk_extent.h"

#include <cstdint>

namespace aiff {

// A chunk as the walk meets it: where it lies, its identifier, and how many
// of the bytes asked for at its start the source delivered (all of them, or
// fewer where the file ends).
struct ChunkSeen {
  ChunkExtent extent;
  uint32_t id = 0;
  uint32_t delivered = 0;
};

// Walks from the first chunk: at every chunk start, `readAt(offset, bytes,
// count, delivered)` reads `count` (at least 8) bytes into `bytes` and answers
// 0 or a negative failure, and `visit(const ChunkSeen&)` answers whether to
// go on. The walk ends with 0 where the visitor stops it, where a read
// delivers less than a chunk header (not visited) or less than `count` (the
// end of the file: visited, then the end), and where the next chunk would
// start at or before the current one, which a size wrapping the 32-bit
// offset does, so every walk ends; with a failed read's answer unchanged.
template <typename ReadAt, typename Visit>
int32_t WalkChunks(ReadAt&& readAt, uint8_t* bytes, uint32_t count, Visit&& visit) {
  uint32_t offset = chunk::kFirst;
  for (;;) {
    uint32_t delivered = 0;
    const int32_t read = readAt(offset, bytes, count, delivered);
    if (read < 0) return read;
    if (delivered < chunk::kHeaderSize) return 0;
    const ChunkSeen seen{
        {offset, be32(bytes + chunk::kCkSize)}, be32(bytes + chunk::kId), delivered};
    if (!visit(seen) || delivered < count) return 0;
    const uint32_t next = seen.extent.next();
    if (next <= offset) return 0;
    offset = next;
  }
}

}  // namespace aiff
