// Converting the current block's stored frames into the host's buffers.
#pragma once

#include "audio/audio_handler.h"
#include "host/compiler.h"

#include <algorithm>
#include <cstdint>

// Whether the current block holds `frame`.
inline bool BlockHolds(const AudioHandler& handler, int64_t frame) {
  if (!handler.blockLoaded || frame < handler.blockStart) return false;
  // Frames the block holds, never more than rawBlock has room for.
  const uint64_t held =
      handler.blockFrames < handler.fullBlockFrames ? handler.blockFrames : handler.fullBlockFrames;
  return static_cast<uint64_t>(frame) - static_cast<uint64_t>(handler.blockStart) < held;
}

// The stored channel that feeds output channel `output`, or -1 for silence,
// also for a map entry that names no stored channel.
inline int64_t SourceChannelFor(const AudioHandler& handler, uint32_t output) {
  int64_t source = output;
  if (handler.remapChannels) {
    source = output < handler.channelMap.size() ? handler.channelMap[output] : -1;
  }
  return source >= 0 && source < int64_t{handler.sourceChannels} ? source : -1;
}

// Converts the frames from `nextFrame` on that the current block holds, at
// most `framesLeft`, into every output buffer from element `framesWritten`
// on, and advances the three counters by the frames delivered. Without a
// current block, or with `nextFrame` outside it, nothing changes. Defined
// here, so that a delivery converts what it loaded without a call between.
DZ_ALWAYS_INLINE void CopyBlockToChannels(const AudioHandler& handler, float* const* buffers,
                                          int64_t& nextFrame, uint32_t& framesLeft,
                                          uint32_t& framesWritten) {
  const uint64_t frameBytes = uint64_t{handler.bytesPerSample} * handler.sourceChannels;
  if (frameBytes == 0 || !BlockHolds(handler, nextFrame)) return;
  const uint64_t held = std::min(handler.blockFrames, handler.fullBlockFrames);
  const uint64_t offset =
      static_cast<uint64_t>(nextFrame) - static_cast<uint64_t>(handler.blockStart);
  const auto take = static_cast<uint32_t>(std::min<uint64_t>(framesLeft, held - offset));

  const uint8_t* first = handler.rawBlock.data() + offset * frameBytes;
  // Without a converter (a type of another width) every channel is silent.
  // Output channels 0 to n - 1 that take stored channels 0 to n - 1 are
  // converted together, the others one by one.
  const Converter& converter = handler.converter;
  const bool converts = static_cast<bool>(converter);
  uint32_t inOrder = 0;
  while (converts && inOrder < handler.outputChannels &&
         SourceChannelFor(handler, inOrder) == inOrder) {
    ++inOrder;
  }
  if (inOrder != 0) ConvertFrames(converter, first, take, buffers, framesWritten, inOrder);
  for (uint32_t c = inOrder; c < handler.outputChannels; ++c) {
    float* destination = buffers[c] + framesWritten;
    const int64_t source = converts ? SourceChannelFor(handler, c) : -1;
    if (source < 0) {
      std::fill_n(destination, take, 0.0f);
    } else {
      ConvertChannel(converter, first, take, static_cast<uint32_t>(source), destination);
    }
  }
  framesLeft -= take;
  nextFrame += take;
  framesWritten += take;
}
