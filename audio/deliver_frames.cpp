#include "audio/deliver_frames.h"

#include "audio/copy_block_to_channels.h"
#include "audio/load_block.h"

#include <algorithm>

namespace {

// Whether the header was read to its end, found the sample data, and chose a
// converter of the stored width: a file reported as Other has none, and
// 16-bit values read from wider samples would be wrong data.
bool Readable(const AudioHandler& handler) {
  return handler.headerRead && handler.sourceChannels != 0 && handler.dataOffset >= 0 &&
         handler.totalFrames >= 0 && handler.converter;
}

}  // namespace

Result DeliverFrames(AudioHandler& handler, ZUT::File* file, int64_t startFrame,
                     uint32_t frameCount, float* const* buffers, Access access) {
  if (!Readable(handler)) return Result::AudioRequestRejected;

  // A negative start continues where the last request ended; before any
  // delivery that is the first frame.
  int64_t frame = startFrame >= 0 ? startFrame : std::max<int64_t>(handler.position, 0);
  if (frame > handler.totalFrames) return Result::AudioRequestRejected;

  const int64_t framesToEnd = handler.totalFrames - frame;
  const bool reachesEnd = int64_t{frameCount} >= framesToEnd;
  uint32_t framesLeft = reachesEnd ? static_cast<uint32_t>(framesToEnd) : frameCount;

  // Sequential reading, and a request that goes on where the last one ended
  // (before any, at the first frame), read full blocks; any other request
  // reads only what it needs, so that short requests anywhere cost little.
  const bool onward =
      access == Access::Sequential || frame == std::max<int64_t>(handler.position, 0);
  uint32_t framesWritten = 0;
  while (framesLeft != 0) {
    CopyBlockToChannels(handler, buffers, frame, framesLeft, framesWritten);
    if (framesLeft == 0) break;
    const int32_t loaded = LoadBlock(handler, frame, file, onward ? kFullBlock : framesLeft);
    if (loaded != 0) return ToResult(loaded);
  }

  if (reachesEnd && framesWritten < frameCount) {
    for (uint32_t c = 0; c < handler.outputChannels; ++c) {
      std::fill(buffers[c] + framesWritten, buffers[c] + frameCount, 0.0f);
    }
  }
  handler.position = frame;
  return Result::NoError;
}
