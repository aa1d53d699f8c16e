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
// fewer where the file ends), which `bytes` points at until the next read.
struct ChunkSeen {
  ChunkExtent extent;
  uint32_t id = 0;
  uint32_t delivered = 0;
  const uint8_t* bytes = nullptr;
};

// Walks from the first chunk: at every chunk start, `view(offset, count,
// bytes, delivered)` points `bytes` at `count` (at least 8) bytes read at
// `offset` and answers 0 or a negative failure, and `visit(const
// ChunkSeen&)` answers whether to go on. The walk ends with 0 where the
// visitor stops it, where a read delivers less than a chunk header (not
// visited) or less than `count` (the end of the file: visited, then the
// end), and where the next chunk would start at or before the current one,
// which a size wrapping the 32-bit offset does, so every walk ends; with a
// failed read's answer unchanged. A source that reads many headers at a time
// hands out views into what it holds, so a run of small chunks costs no
// file call each.
template <typename View, typename Visit>
int32_t WalkChunkViews(View&& view, uint32_t count, Visit&& visit) {
  uint32_t offset = chunk::kFirst;
  for (;;) {
    const uint8_t* bytes = nullptr;
    uint32_t delivered = 0;
    const int32_t read = view(offset, count, bytes, delivered);
    if (read < 0) return read;
    if (delivered < chunk::kHeaderSize) return 0;
    const ChunkSeen seen{
        {offset, be32(bytes + chunk::kCkSize)}, be32(bytes + chunk::kId), delivered, bytes};
    if (!visit(seen) || delivered < count) return 0;
    // An empty chunk's successor by a branch, not by the size just read: a
    // run of them is walked without waiting on each load.
    const uint32_t next =
        seen.extent.ckSize == 0 ? offset + chunk::kHeaderSize : seen.extent.next();
    if (next <= offset) return 0;
    offset = next;
  }
}

// The walk over a source that reads into `bytes`: `readAt(offset, bytes,
// count, delivered)` reads `count` bytes there and answers 0 or a negative
// failure.
template <typename ReadAt, typename Visit>
int32_t WalkChunks(ReadAt&& readAt, uint8_t* bytes, uint32_t count, Visit&& visit) {
  const auto view = [&](uint32_t offset, uint32_t n, const uint8_t*& at, uint32_t& delivered) {
    at = bytes;
    return readAt(offset, bytes, n, delivered);
  };
  return WalkChunkViews(view, count, visit);
}

}  // namespace aiff
