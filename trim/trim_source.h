// What a trim reads of its source before it writes anything, and the layout
// of the new file planned from it.
#pragma once

#include "aiff/aiff_layout.h"
#include "aiff/comm_chunk.h"
#include "host/result.h"
#include "host/zut_file.h"

#include <cstdint>
#include <memory>

// Frames moved by one piece of the copy, at most.
inline constexpr uint32_t kCopyFrames = 65536;
// Bytes of the copy buffer at most, whatever the frame size: pieces of wide
// frames hold fewer frames, so no header word sizes the buffer.
inline constexpr uint32_t kMaxCopyBufferBytes = 4u << 20;

struct TrimSource {
  uint8_t form[aiff::form::kSize] = {};  // the FORM header as stored
  std::unique_ptr<uint8_t[]> comm;       // the whole COMM chunk, then a zero pad byte if odd
  aiff::CommChunk fields;                // the COMM chunk decoded, as the reader decodes it
  int32_t dataOffset = 0;                // first sample frame; 0 only for a file of no frames
};

struct TrimPlan {
  uint32_t commBytes = 0;  // COMM chunk as written, pad byte included
  uint32_t dataBytes = 0;
  uint32_t sourceBytes = 0;  // the part of dataBytes copied; the rest is silence
  uint32_t formCkSize = 0;
  uint32_t bufferBytes = 0;  // one piece: at most kCopyFrames frames and kMaxCopyBufferBytes
  int64_t copyStart = 0;     // source offset of the first frame copied
};

// Reads the FORM header, the SSND data offset and the COMM chunk whole, so
// that every header byte written was delivered by the source, and decodes the
// COMM chunk. A source the reader refuses is refused here too, and so is one
// with frames but no sound data: SourceHeaderUnreadable.
Result ReadTrimSource(ZUT::File& file, TrimSource& source);

// Sizes of the new file for `frameCount` frames from `startFrame`, which
// hold what an import of that range delivers: the source's frames, then
// silence for the frames past its frame count. A start past the frame count
// (which an import rejects) and a range the 32-bit sizes cannot hold are
// refused with WriteFailed.
Result PlanTrim(const TrimSource& source, uint32_t startFrame, uint32_t frameCount, TrimPlan& plan);
