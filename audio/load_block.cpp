/*
 * Loads a run of stored frames into the handler's block, from which CopyBlockToChannels delivers.
 * LoadBlock sizes the read with FramesToRead and leaves blockFrames at 0 on failure, so old bytes
 * do not pass for the new block.
 */
#include "audio/load_block.h"

#include "host/result.h"

#include <algorithm>

namespace {

// The whole frames in `framesNeeded` frames' bytes rounded up to `granule`,
// at most `fullBlock`.
uint32_t FramesToRead(uint32_t framesNeeded, uint64_t frameBytes, uint32_t fullBlock,
                      uint32_t granule) {
  if (framesNeeded >= fullBlock) return fullBlock;
  if (granule <= 1) return std::max(framesNeeded, 1u);
  const uint64_t bytes = std::max(framesNeeded, 1u) * frameBytes;
  // 100 frames of 6 bytes are 600 bytes, rounded up to 1024, which hold 170 whole frames; rounding
  // up first keeps the result from falling below framesNeeded.
  const uint64_t rounded = (bytes + granule - 1) / granule * granule;
  return static_cast<uint32_t>(std::min<uint64_t>(rounded / frameBytes, fullBlock));
}

}  // namespace

int32_t LoadBlock(AudioHandler& handler, int64_t startFrame, ZUT::File* file, uint32_t framesNeeded,
                  uint32_t granule) {
  handler.blockStart = startFrame;
  // The block is empty until the read says otherwise, whatever the reader
  // leaves unwritten.
  handler.blockFrames = 0;
  handler.blockLoaded = true;
  const uint64_t frameBytes = uint64_t{handler.bytesPerSample} * handler.sourceChannels;
  // Also keeps FramesToRead from dividing by zero.
  if (frameBytes == 0) return ToInt(Result::NoFramesRead);
  if (handler.readFrames == nullptr) return ToInt(Result::SeekFailed);

  const uint32_t framesWanted =
      FramesToRead(framesNeeded, frameBytes, handler.fullBlockFrames, granule);
  uint32_t delivered = 0;
  const int32_t result = handler.readFrames(file, handler, startFrame, framesWanted,
                                            handler.rawBlock.data(), delivered);
  if (result != 0) return result;
  handler.blockFrames = std::min(delivered, framesWanted);
  // An empty read has to fail, or the loop in DeliverFrames would ask for the same frame forever.
  return handler.blockFrames == 0 ? ToInt(Result::NoFramesRead) : ToInt(Result::NoError);
}
