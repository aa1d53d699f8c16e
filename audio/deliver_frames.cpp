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

// Whether `frame` lies within a read granule of the current block, as the
// requests of a host that scrubs do.
bool NearTheBlock(const AudioHandler& handler, int64_t frame) {
  if (!handler.blockLoaded || frame < 0 || handler.blockStart < 0) return false;
  const uint64_t at = static_cast<uint64_t>(frame);
  const uint64_t from = static_cast<uint64_t>(handler.blockStart);
  const uint64_t to = from + handler.blockFrames;
  const uint64_t away = at < from ? from - at : at > to ? at - to : 0;
  const uint64_t frameBytes = uint64_t{handler.bytesPerSample} * handler.sourceChannels;
  return away <= kReadGranule && away * frameBytes <= kReadGranule;
}

}  // namespace

Result DeliverFrames(AudioHandler& handler, ZUT::File* file, int64_t startFrame,
                     uint32_t frameCount, float* const* buffers, Access access) noexcept {
  if (!Readable(handler)) return Result::AudioRequestRejected;

  // A negative start continues where the last request ended; before any
  // delivery that is the first frame.
  int64_t frame = startFrame >= 0 ? startFrame : std::max<int64_t>(handler.position, 0);
  if (frame > handler.totalFrames) return Result::AudioRequestRejected;

  const int64_t framesToEnd = handler.totalFrames - frame;
  const bool reachesEnd = int64_t{frameCount} >= framesToEnd;
  uint32_t framesLeft = reachesEnd ? static_cast<uint32_t>(framesToEnd) : frameCount;

  // Sequential reading, and a request that goes on where the last one ended
  // (before any, at the first frame), read full blocks. Any other request
  // reads only what it needs, exactly, so that short requests anywhere cost
  // their seek and read and little else; near the current block, as when
  // the host scrubs, rounded up to the read granule, so that the next nearby
  // request may find its frames in the block.
  const bool onward =
      access == Access::Sequential || frame == std::max<int64_t>(handler.position, 0);
  uint32_t framesWritten = 0;
  while (framesLeft != 0) {
    if (!BlockHolds(handler, frame)) {
      const uint32_t granule = onward || NearTheBlock(handler, frame) ? kReadGranule : 1;
      const int32_t loaded =
          LoadBlock(handler, frame, file, onward ? kFullBlock : framesLeft, granule);
      if (loaded != 0) return ToResult(loaded);
    }
    // A block just loaded holds at least the frame it begins at.
    CopyBlockToChannels(handler, buffers, frame, framesLeft, framesWritten);
  }

  if (reachesEnd && framesWritten < frameCount) {
    for (uint32_t c = 0; c < handler.outputChannels; ++c) {
      std::fill(buffers[c] + framesWritten, buffers[c] + frameCount, 0.0f);
    }
  }
  handler.position = frame;
  return Result::NoError;
}
