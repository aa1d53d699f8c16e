// The two walks of one file's chunks, over one reading of its bytes.
// The host's walk is the plug-in's own rule (aiff/chunk_walk.h), kept on
// purpose: 32-bit offsets, a pad byte stepped over after odd data, a run of
// zeros stepped over 8 bytes at a time (taken here a block at a time). The
// writer's walk reads the chunks as the file's writer meant them: a missing
// pad byte is recognised and stepped over, a chunk that runs past the end is
// cut at it, and where the bytes are no chunk it goes on where the host's
// walk finds one, so that it finds every chunk the plug-in finds.
#pragma once

#include "tools/hvxhost/file/byte_source.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace hvxhost {

struct SurveyChunk {
  uint32_t id = 0;
  uint64_t offset = 0;      // of the chunk header
  uint32_t ckSize = 0;      // as stored
  uint64_t held = 0;        // data bytes the file holds: ckSize, or less at the end
  bool padMissing = false;  // odd ckSize and the next chunk follows without a pad byte
  // Where the host's walk goes on when the size wraps its 32-bit offset.
  std::optional<uint64_t> wrapsTo;
  uint64_t dataStart() const { return offset + 8; }
};

// Bytes where a chunk header should stand that are no chunk.
struct ByteRun {
  uint64_t offset = 0;
  uint64_t bytes = 0;
};

struct HostWalk {
  std::vector<SurveyChunk> chunks;  // every header it reads but those of zeros
};

struct WriterWalk {
  std::vector<SurveyChunk> chunks;     // in file order
  std::vector<ByteRun> zeroRuns;       // headers of zeros, stepped over as the host does
  std::vector<ByteRun> gaps;           // no chunk, but the host's walk finds one after them
  std::optional<uint64_t> trailingAt;  // bytes that are no chunk, where the walk stops
};

// A walk over more chunks than this is not a header any more.
inline constexpr size_t kMaxChunks = 100000;

// Four printable ASCII characters, as every chunk identifier is.
bool IsChunkId(uint32_t id);

HostWalk WalkAsHost(ByteSource& source);
WriterWalk WalkAsWritten(ByteSource& source, const HostWalk& host);

}  // namespace hvxhost
