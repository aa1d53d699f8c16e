// Reading one block of whole stored frames.
#pragma once

#include "audio/audio_handler.h"
#include "audio/read_frames.h"
#include "host/compiler.h"
#include "host/result.h"
#include "host/zut_file.h"

#include <algorithm>
#include <cstdint>

// `framesNeeded` of a sequential read: a full block.
inline constexpr uint32_t kFullBlock = 0xFFFFFFFFu;

// Stored bytes a load for a request near the current block reads are
// rounded up to a multiple of this, so that the requests of a host that
// scrubs, each a little before or after the last, may find their frames in
// the block. Below it the seek and the read are nearly all the cost of a
// load.
inline constexpr uint32_t kReadGranule = 1024;

// Reads the block that begins at `startFrame` from `file` (null once the file
// was closed), which is handed on to the handler's readFrames, into rawBlock
// with one seek and one read (continued if cut short before the frame
// count's last frame): the `framesNeeded` frames a request still lacks,
// rounded up to `granule` bytes of whole frames (1: exactly those frames),
// never more than a full block. Answers 0, readFrames' own failure
// unchanged, or NoFramesRead. Defined here, with the file's reader, so that
// a request's load and read are one call of the plug-in's between the host
// and its file service.
DZ_ALWAYS_INLINE int32_t LoadBlock(AudioHandler& handler, int64_t startFrame, ZUT::File* file,
                                   uint32_t framesNeeded = kFullBlock,
                                   uint32_t granule = kReadGranule);

namespace load_block {

// The whole frames in `framesNeeded` frames' bytes rounded up to `granule`,
// at most `fullBlock`.
inline uint32_t FramesToRead(uint32_t framesNeeded, uint64_t frameBytes, uint32_t fullBlock,
                             uint32_t granule) {
  if (framesNeeded >= fullBlock) return fullBlock;
  if (granule <= 1) return std::max(framesNeeded, 1u);
  const uint64_t bytes = std::max(framesNeeded, 1u) * frameBytes;
  const uint64_t rounded = (bytes + granule - 1) / granule * granule;
  return static_cast<uint32_t>(std::min<uint64_t>(rounded / frameBytes, fullBlock));
}

}  // namespace load_block

DZ_ALWAYS_INLINE int32_t LoadBlock(AudioHandler& handler, int64_t startFrame, ZUT::File* file,
                                   uint32_t framesNeeded, uint32_t granule) {
  handler.blockStart = startFrame;
  // The block is empty until the read says otherwise, whatever the reader
  // leaves unwritten.
  handler.blockFrames = 0;
  handler.blockLoaded = true;
  const uint64_t frameBytes = uint64_t{handler.bytesPerSample} * handler.sourceChannels;
  if (frameBytes == 0) return ToInt(Result::NoFramesRead);
  if (handler.readFrames == nullptr) return ToInt(Result::SeekFailed);

  const uint32_t framesWanted =
      load_block::FramesToRead(framesNeeded, frameBytes, handler.fullBlockFrames, granule);
  uint32_t delivered = 0;
  // The file's own reader is called straight, not through the pointer.
  uint8_t* const into = handler.rawBlock.data();
  const int32_t result =
      handler.readFrames == ReadFramesCallback
          ? ReadFramesCallback(file, handler, startFrame, framesWanted, into, delivered)
          : handler.readFrames(file, handler, startFrame, framesWanted, into, delivered);
  if (result != 0) return result;
  handler.blockFrames = std::min(delivered, framesWanted);
  return handler.blockFrames == 0 ? ToInt(Result::NoFramesRead) : ToInt(Result::NoError);
}
