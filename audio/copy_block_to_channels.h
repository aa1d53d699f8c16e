// Converting the current block's stored frames into the host's buffers.
#pragma once

#include "audio/audio_handler.h"

#include <cstdint>

// Whether the current block holds `frame`.
inline bool BlockHolds(const AudioHandler& handler, int64_t frame) {
  if (!handler.blockLoaded || frame < handler.blockStart) return false;
  // Frames the block holds, never more than rawBlock has room for.
  const uint64_t held =
      handler.blockFrames < handler.fullBlockFrames ? handler.blockFrames : handler.fullBlockFrames;
  return static_cast<uint64_t>(frame) - static_cast<uint64_t>(handler.blockStart) < held;
}

// Converts the frames from `nextFrame` on that the current block holds, at
// most `framesLeft`, into every output buffer from element `framesWritten`
// on, and advances the three counters by the frames delivered. Without a
// current block, or with `nextFrame` outside it, nothing changes.
void CopyBlockToChannels(const AudioHandler& handler, float* const* buffers, int64_t& nextFrame,
                         uint32_t& framesLeft, uint32_t& framesWritten);

// The stored channel that feeds output channel `output`, or -1 for silence,
// also for a map entry that names no stored channel.
int64_t SourceChannelFor(const AudioHandler& handler, uint32_t output);
